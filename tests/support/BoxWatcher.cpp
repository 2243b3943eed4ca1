/*
 * Records the message boxes this process shows, both as MessageBoxA calls and as windows on
 * screen, and closes each one. SeeMessageBoxA, patched into the import table while a watcher
 * lives, appends each call to the shared requests under requestsLock. The watcher's thread polls
 * the process's visible dialog windows, copies each new one's caption and text into boxes and
 * posts IDOK to it. ExpectOneFailureBox then compares both records.
 */
#include "BoxWatcher.h"

#include "ImportPatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

// The calls seen while a watcher is alive; the program shows its boxes from one
// thread, the watcher reads them from another.
std::mutex requestsLock;
std::vector<BoxWatcher::Request> requests;
decltype(&MessageBoxA) realMessageBoxA = nullptr;

int WINAPI SeeMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    {
        std::lock_guard<std::mutex> guard(requestsLock);
        // Recorded before the real call, which blocks until the box is closed; the lock is dropped
        // first so Requests can read meanwhile. Null strings are stored as empty.
        requests.push_back(BoxWatcher::Request{owner, text ? text : "", caption ? caption : "", type});
    }
    return realMessageBoxA(owner, text, caption, type);
}

struct Search {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectBox(HWND window, LPARAM context)
{
    Search& search = *reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner == search.processId && std::string(className) == "#32770" && IsWindowVisible(window)) {
        search.found.push_back(window);
    }
    return TRUE;
}

}  // namespace

// The thread starts in the initializer, before requests are cleared and MessageBoxA is patched; it
// can run at once because watcher is declared after stopping, boxesLock, boxes and pressed, which
// are built first.
BoxWatcher::BoxWatcher() : watcher([this] { Watch(); })
{
    {
        std::lock_guard<std::mutex> guard(requestsLock);
        requests.clear();
    }
    realMessageBoxA = reinterpret_cast<decltype(&MessageBoxA)>(
        PatchImport("user32.dll", "MessageBoxA", reinterpret_cast<void*>(&SeeMessageBoxA)));
}

// The import is restored before the thread stops; a patch that returned null left realMessageBoxA
// null, and then nothing is restored.
BoxWatcher::~BoxWatcher()
{
    if (realMessageBoxA != nullptr) {
        PatchImport("user32.dll", "MessageBoxA", reinterpret_cast<void*>(realMessageBoxA));
        realMessageBoxA = nullptr;
    }
    stopping = true;
    watcher.join();
}

std::vector<BoxWatcher::Request> BoxWatcher::Requests()
{
    std::lock_guard<std::mutex> guard(requestsLock);
    return requests;
}

void ExpectOneFailureBox(BoxWatcher& watcher, const std::string& text)
{
    const std::vector<BoxWatcher::Request> asked = watcher.Requests();
    ASSERT_EQ(asked.size(), 1u) << "MessageBoxA calls";
    EXPECT_EQ(asked[0].owner, nullptr);
    EXPECT_EQ(asked[0].caption, "Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)");
    EXPECT_EQ(asked[0].text, text);
    EXPECT_EQ(asked[0].type, static_cast<UINT>(MB_ICONERROR)) << "no buttons but OK, no other icon or flag";

    const std::vector<BoxWatcher::Box> shown = watcher.Boxes();
    ASSERT_EQ(shown.size(), 1u) << "boxes on the screen";
    EXPECT_EQ(shown[0].caption, "Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)");
    EXPECT_EQ(shown[0].text, text);
}

std::vector<BoxWatcher::Box> BoxWatcher::Boxes()
{
    std::lock_guard<std::mutex> guard(boxesLock);
    return boxes;
}

void BoxWatcher::Watch()
{
    while (!stopping) {
        Search search{GetCurrentProcessId(), {}};
        EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
        for (HWND box : search.found) {
            // A pressed box may still be listed on the next pass before it closes; pressed keeps
            // it from being recorded twice. Only this thread touches pressed, so it needs no lock.
            if (std::find(pressed.begin(), pressed.end(), box) != pressed.end()) {
                continue;
            }
            char caption[256] = {};
            char text[512] = {};
            GetWindowTextA(box, caption, sizeof caption);
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            {
                std::lock_guard<std::mutex> guard(boxesLock);
                boxes.push_back(Box{caption, text});
            }
            pressed.push_back(box);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
