#include "FakeTickCounter.h"
#include "ImportPatch.h"
#include "MessageLoop.h"
#include "RecordingDirect3D.h"
#include "RendererState.h"
#include "TestWindow.h"
#include "WindowProcedure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the loop met and did, in order, seen through this executable's import
// table: each PeekMessageA's answer and each InvalidateRect call, with the
// frames the recording Direct3D had presented by then.
struct LoopEvent {
    enum Kind { EMPTY_QUEUE, MESSAGE, INVALIDATION } kind;
    UINT message;        // MESSAGE: the message taken
    HWND window;         // MESSAGE, INVALIDATION: its window
    bool wholeWindow;    // INVALIDATION: no rectangle given
    BOOL erase;          // INVALIDATION: the erase flag
    size_t framesBefore; // Presents recorded before the event
};

std::vector<LoopEvent> events;
HWND loopWindow = nullptr;
size_t framesAtLastProgress = 0;
size_t peeksWithoutAFrame = 0;
decltype(&PeekMessageA) realPeekMessageA;
decltype(&InvalidateRect) realInvalidateRect;

// The loop runs until WM_QUIT, which these post: FRAMES_SEEN once the frames
// came, GAVE_UP when no frame came within PEEKS_WITHOUT_A_FRAME looks at the
// queue. A loop that works needs two looks a frame (the empty queue, then the
// paint message); one that stopped invalidating would otherwise spin forever.
constexpr WPARAM FRAMES_SEEN = 1;
constexpr WPARAM GAVE_UP = 2;
constexpr size_t FRAMES_WANTED = 5;
constexpr size_t PEEKS_WITHOUT_A_FRAME = 1000;

size_t FramesPresented()
{
    return CallsStartingWith("Present").size();
}

BOOL WINAPI SeePeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT removal)
{
    const BOOL taken = realPeekMessageA(message, window, first, last, removal);
    const size_t frames = FramesPresented();
    if (taken) {
        events.push_back({LoopEvent::MESSAGE, message->message, message->hwnd, false, FALSE, frames});
    } else {
        events.push_back({LoopEvent::EMPTY_QUEUE, 0, nullptr, false, FALSE, frames});
    }
    if (frames != framesAtLastProgress) {
        framesAtLastProgress = frames;
        peeksWithoutAFrame = 0;
    } else if (++peeksWithoutAFrame == PEEKS_WITHOUT_A_FRAME) {
        PostQuitMessage(GAVE_UP);
    }
    return taken;
}

BOOL WINAPI SeeInvalidateRect(HWND window, const RECT* rectangle, BOOL erase)
{
    const size_t frames = FramesPresented();
    events.push_back({LoopEvent::INVALIDATION, 0, window, rectangle == nullptr, erase, frames});
    const BOOL result = realInvalidateRect(window, rectangle, erase);
    if (frames >= FRAMES_WANTED) {
        PostQuitMessage(FRAMES_SEEN);
    }
    return result;
}

// The real message loop on a visible window of the real window procedure,
// whose renderer talks to the recording Direct3D: nothing is sent or posted
// to it, no key is pressed.
TEST(MessageLoop, AnEmptyQueueInvalidatesTheWholeWindowWithoutEraseAndFramesKeepComing)
{
    ResetRendererState();
    StartRecording();
    // One reading starts the clock, two make each frame's time.
    std::vector<uint32_t> ticks;
    for (uint32_t tick = 1000; ticks.size() < 4 * PEEKS_WITHOUT_A_FRAME; tick += 16) {
        ticks.push_back(tick);
    }
    FeedTickReadings(ticks);
    events.clear();
    framesAtLastProgress = 0;
    peeksWithoutAFrame = 0;
    loopWindow = CreateTestWindow(WndProc, 320, 200);
    ASSERT_NE(loopWindow, nullptr);
    ASSERT_EQ(initResult, S_OK);
    // Only a visible window collects an update region.
    ShowWindow(loopWindow, SW_SHOWNA);

    realPeekMessageA = reinterpret_cast<decltype(&PeekMessageA)>(
        PatchImport("user32.dll", "PeekMessageA", reinterpret_cast<void*>(&SeePeekMessageA)));
    realInvalidateRect = reinterpret_cast<decltype(&InvalidateRect)>(
        PatchImport("user32.dll", "InvalidateRect", reinterpret_cast<void*>(&SeeInvalidateRect)));
    ASSERT_NE(realPeekMessageA, nullptr);
    ASSERT_NE(realInvalidateRect, nullptr);
    const int exitCode = RunMessageLoop(loopWindow);
    PatchImport("user32.dll", "PeekMessageA", reinterpret_cast<void*>(realPeekMessageA));
    PatchImport("user32.dll", "InvalidateRect", reinterpret_cast<void*>(realInvalidateRect));
    const size_t frames = FramesPresented();
    DestroyWindow(loopWindow);
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }

    ASSERT_EQ(exitCode, static_cast<int>(FRAMES_SEEN))
        << "no frame came within " << PEEKS_WITHOUT_A_FRAME << " looks at the queue after " << frames
        << " frames: the loop stopped invalidating its window";
    EXPECT_GE(frames, FRAMES_WANTED);

    size_t invalidations = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const LoopEvent& event = events[i];
        SCOPED_TRACE(testing::Message() << "event " << i << " of " << events.size());
        if (event.kind == LoopEvent::EMPTY_QUEUE) {
            // An empty queue is answered at once, by invalidating.
            ASSERT_LT(i + 1, events.size());
            EXPECT_EQ(events[i + 1].kind, LoopEvent::INVALIDATION);
        }
        if (event.kind != LoopEvent::INVALIDATION) {
            continue;
        }
        ++invalidations;
        // Only an empty queue leads to it, ...
        ASSERT_GT(i, 0u);
        EXPECT_EQ(events[i - 1].kind, LoopEvent::EMPTY_QUEUE);
        // ... of the loop's own window, all of it, without erasing the
        // background (the frame covers it all) ...
        EXPECT_EQ(event.window, loopWindow);
        EXPECT_TRUE(event.wholeWindow);
        EXPECT_EQ(event.erase, FALSE);
        // ... and it brings the next frame: the window's paint message comes
        // before the queue is empty again, and its handling draws one frame
        // (after the last one, the quit that the test posted comes first).
        // Other messages that the system posts may come between.
        if (event.framesBefore < FRAMES_WANTED) {
            size_t next = i + 1;
            while (next < events.size() && events[next].kind == LoopEvent::MESSAGE &&
                   !(events[next].message == WM_PAINT && events[next].window == loopWindow)) {
                ++next;
            }
            ASSERT_LT(next + 1, events.size());
            EXPECT_EQ(events[next].kind, LoopEvent::MESSAGE) << "the queue was empty before the paint message";
            EXPECT_EQ(events[next].message, static_cast<UINT>(WM_PAINT));
            EXPECT_EQ(events[next].framesBefore, event.framesBefore) << "a frame came before the paint message";
            EXPECT_EQ(events[next + 1].framesBefore, event.framesBefore + 1);
        }
    }
    // The first frame answers the window's showing; every later one an
    // invalidation.
    EXPECT_GE(invalidations, FRAMES_WANTED - 1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, LoopEvent::MESSAGE);
    EXPECT_EQ(events.back().message, static_cast<UINT>(WM_QUIT));
}

}  // namespace
