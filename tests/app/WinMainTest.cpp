/*
 * Runs the program's WinMain on the real platform while three user32 imports of this executable
 * are replaced by hooks. The hooks copy their arguments into one shared record. They are installed
 * once for the suite and put back at its end, and SetUp clears the record before each test. Two
 * flags steer the hooks: one makes class registration fail, the other lets window creation go
 * through. Each test that sets a flag clears it again.
 */
#include "BoxWatcher.h"
#include "FakeTickCounter.h"
#include "ImportPatch.h"
#include "RecordingDirect3D.h"
#include "RendererState.h"
#include "WindowProcedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Declared here so the tests can call the program's entry point like any other function.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

namespace {

// The class record and window arguments WinMain hands to the platform, seen
// through this executable's import table. The window is refused, or created
// for real with an Escape waiting in its queue.
struct SeenCalls {
    WNDCLASSA windowClass;
    std::string className;
    // Distinguishes "RegisterClassA was never called" from a record whose fields are all zero.
    bool registered = false;
    DWORD extendedStyle = 0;
    std::string createdClass;
    std::string title;
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LPVOID parameter = nullptr;
    // Holds every name passed, in order, so two unregistrations are told apart from one.
    std::vector<std::string> unregistered;
};

SeenCalls seen;
// When true, registration is refused and the real RegisterClassA is not called.
bool registrationFails = false;
// False by default, so every creation is refused after its arguments are recorded. This means
// tests that only read arguments never start a message loop.
bool windowCreated = false;
// These hold the addresses returned by PatchImport when the hooks go in. TearDownTestSuite writes
// them back.
decltype(&RegisterClassA) realRegisterClassA;
decltype(&CreateWindowExA) realCreateWindowExA;
decltype(&UnregisterClassA) realUnregisterClassA;

ATOM WINAPI SeeRegisterClassA(const WNDCLASSA* windowClass)
{
    seen.windowClass = *windowClass;
    // The name is copied into a string so that the later comparison does not depend on the
    // caller's buffer.
    seen.className = windowClass->lpszClassName;
    seen.registered = true;
    return registrationFails ? 0 : realRegisterClassA(windowClass);
}

HWND WINAPI SeeCreateWindowExA(DWORD extendedStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  LPVOID parameter)
{
    seen.extendedStyle = extendedStyle;
    seen.createdClass = className;
    seen.title = title;
    seen.style = style;
    seen.x = x;
    seen.y = y;
    seen.width = width;
    seen.height = height;
    seen.parent = parent;
    seen.menu = menu;
    seen.instance = instance;
    seen.parameter = parameter;
    if (!windowCreated) {
        return nullptr;
    }
    const HWND window = realCreateWindowExA(extendedStyle, className, title, style, x, y, width, height, parent,
                                            menu, instance, parameter);
    // The Escape is posted before WinMain's loop begins. The window procedure answers it by
    // destroying the window, which ends the loop.
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    return window;
}

BOOL WINAPI SeeUnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    seen.unregistered.push_back(className);
    return realUnregisterClassA(className, instance);
}

class WinMainTest : public ::testing::Test {
protected:
    // Installed once for the whole suite, because every test goes through the same three hooks.
    static void SetUpTestSuite()
    {
        realRegisterClassA = reinterpret_cast<decltype(&RegisterClassA)>(
            PatchImport("user32.dll", "RegisterClassA", reinterpret_cast<void*>(&SeeRegisterClassA)));
        realCreateWindowExA = reinterpret_cast<decltype(&CreateWindowExA)>(
            PatchImport("user32.dll", "CreateWindowExA", reinterpret_cast<void*>(&SeeCreateWindowExA)));
        realUnregisterClassA = reinterpret_cast<decltype(&UnregisterClassA)>(
            PatchImport("user32.dll", "UnregisterClassA", reinterpret_cast<void*>(&SeeUnregisterClassA)));
    }
    static void TearDownTestSuite()
    {
        PatchImport("user32.dll", "RegisterClassA", reinterpret_cast<void*>(realRegisterClassA));
        PatchImport("user32.dll", "CreateWindowExA", reinterpret_cast<void*>(realCreateWindowExA));
        PatchImport("user32.dll", "UnregisterClassA", reinterpret_cast<void*>(realUnregisterClassA));
    }
    void SetUp() override
    {
        // A null here means the import was not found. Each test then stops before WinMain could
        // call the real functions.
        ASSERT_NE(realRegisterClassA, nullptr);
        ASSERT_NE(realCreateWindowExA, nullptr);
        ASSERT_NE(realUnregisterClassA, nullptr);
        // Fresh for every test, so a field recorded by one test cannot satisfy another.
        seen = SeenCalls{};
    }

    // Runs WinMain while the caller's watcher reads and dismisses its message boxes.
    static int RunWinMain()
    {
        // WinMain takes a non-const char pointer, so a writable buffer is passed instead of a
        // literal.
        char noArguments[] = "";
        return WinMain(GetModuleHandleA(nullptr), nullptr, noArguments, SW_SHOWNORMAL);
    }
};

TEST_F(WinMainTest, ARefusedClassShowsItsTextAndEndsWithZero)
{
    registrationFails = true;
    BoxWatcher watcher;
    EXPECT_EQ(RunWinMain(), 0);
    // The flag is cleared after the check, which is non-fatal, so the later tests register
    // normally.
    registrationFails = false;

    ExpectOneFailureBox(watcher, "Nie udalo sie zarejestrowac klasy okna!");
    // The hook copies the class name on every call, so an empty one proves CreateWindowExA was
    // never reached.
    EXPECT_TRUE(seen.createdClass.empty()) << "no window after a refused class";
    // The real RegisterClassA never ran, so there is nothing to unregister.
    EXPECT_TRUE(seen.unregistered.empty());
}

TEST_F(WinMainTest, ARefusedWindowShowsItsTextUnregistersTheClassAndEndsWithZero)
{
    BoxWatcher watcher;
    // With windowCreated false, creation is refused. The class that was registered must then be
    // unregistered exactly once.
    EXPECT_EQ(RunWinMain(), 0);

    ExpectOneFailureBox(watcher, "Nie udalo sie utworzyc okna!");
    EXPECT_EQ(seen.unregistered, std::vector<std::string>{"Trelvik_D3D11"});
}

TEST_F(WinMainTest, TheClassAndTheWindowAreDescribedFieldByField)
{
    BoxWatcher watcher;
    // The window is refused here, so the exit code is not checked: only the recorded arguments
    // matter.
    RunWinMain();

    ASSERT_TRUE(seen.registered);
    const WNDCLASSA& windowClass = seen.windowClass;
    EXPECT_EQ(windowClass.style, 0x23u);
    EXPECT_EQ(windowClass.lpfnWndProc, &WndProc);
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    EXPECT_EQ(windowClass.cbWndExtra, 0);
    EXPECT_EQ(windowClass.hInstance, GetModuleHandleA(nullptr));
    EXPECT_EQ(windowClass.hIcon, LoadIconA(nullptr, IDI_APPLICATION));
    EXPECT_EQ(windowClass.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(windowClass.hbrBackground, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(windowClass.lpszMenuName, nullptr);
    EXPECT_EQ(seen.className, "Trelvik_D3D11");

    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(seen.extendedStyle, 0u);
    EXPECT_EQ(seen.createdClass, "Trelvik_D3D11");
    EXPECT_EQ(seen.title, "Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)");
    EXPECT_EQ(seen.style, static_cast<DWORD>(WS_POPUP));
    EXPECT_EQ(seen.x, CW_USEDEFAULT);
    EXPECT_EQ(seen.y, CW_USEDEFAULT);
    // The expected size is the desktop window's client area, so the window covers the whole
    // screen.
    EXPECT_EQ(seen.width, desktop.right - desktop.left);
    EXPECT_EQ(seen.height, desktop.bottom - desktop.top);
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(seen.menu, nullptr);
    EXPECT_EQ(seen.instance, GetModuleHandleA(nullptr));
    EXPECT_EQ(seen.parameter, nullptr);
}

TEST_F(WinMainTest, TheWindowDrawsUntilEscapeThenTheClassGoesAndTheExitCodeIsZero)
{
    ResetRendererState();
    StartRecording();
    std::vector<uint32_t> ticks;
    // This gives 200 readings one millisecond apart, for the clock at creation and for each frame
    // drawn before the Escape is handled.
    for (uint32_t tick = 1000; tick < 1200; ++tick) {
        ticks.push_back(tick);
    }
    FeedTickReadings(ticks);
    windowCreated = true;
    int exitCode;
    {
        BoxWatcher watcher;
        exitCode = RunWinMain();
        // This is read inside the watcher's scope, while it still holds everything WinMain asked
        // for.
        EXPECT_TRUE(watcher.Requests().empty()) << "no failure box";
    }
    windowCreated = false;

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(seen.unregistered, std::vector<std::string>{"Trelvik_D3D11"});
    EXPECT_FALSE(CallsStartingWith("Present").empty()) << "a frame was drawn";
    // The device release is the renderer's last call, which shows that the destruction ran to its
    // end.
    EXPECT_EQ(recording.calls.back(), "Release Device") << "the renderer was released";
    // Once the window is destroyed, no window of the class can be found.
    EXPECT_EQ(FindWindowA("Trelvik_D3D11", nullptr), nullptr);
}

}  // namespace
