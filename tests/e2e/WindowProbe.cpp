// Looks at the program's windows from the Windows side, for the end-to-end tests.
//   WindowProbe window TIMEOUT_MS   wait for the visible main window to take messages, print its facts
//   WindowProbe boxes TIMEOUT_MS    wait for message boxes with the program's caption, print them
//   WindowProbe press               press OK on every such box
//   WindowProbe count-boxes         print how many such boxes are open
//   WindowProbe restore             restore the main window from its minimised state
//   WindowProbe workarea            print the work area (SPI_GETWORKAREA): the screen less the panels
//   WindowProbe exit TIMEOUT_MS     hold the main window's process, then print its exit code once it ends
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char PROGRAM_CLASS[] = "Trelvik_D3D11";
const char PROGRAM_TITLE[] = "Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)";

BOOL CALLBACK CollectBox(HWND window, LPARAM context)
{
    char className[64] = {};
    char caption[256] = {};
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    if (std::strcmp(className, "#32770") == 0 && std::strcmp(caption, PROGRAM_TITLE) == 0 &&
        IsWindowVisible(window)) {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    }
    return TRUE;
}

std::vector<HWND> ProgramBoxes()
{
    std::vector<HWND> boxes;
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

HWND MainWindow()
{
    return FindWindowA(PROGRAM_CLASS, PROGRAM_TITLE);
}

template <typename Condition>
bool WaitFor(DWORD timeoutMs, Condition condition)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Sleep(50);
    }
    return true;
}

int PrintWindow(DWORD timeoutMs)
{
    if (!WaitFor(timeoutMs, [] { return MainWindow() != nullptr && IsWindowVisible(MainWindow()); })) {
        std::printf("found=0\n");
        return 1;
    }
    HWND window = MainWindow();
    // Shown is not yet ready: keys count once the program's message loop
    // runs, and its window answers a null message only then.
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_BLOCK, timeoutMs, &answer)) {
        std::printf("found=1\nanswering=0\n");
        return 1;
    }
    char title[256] = {};
    char className[64] = {};
    GetWindowTextA(window, title, sizeof title);
    GetClassNameA(window, className, sizeof className);
    RECT bounds;
    RECT client;
    RECT desktop;
    GetWindowRect(window, &bounds);
    GetClientRect(window, &client);
    GetClientRect(GetDesktopWindow(), &desktop);
    std::printf("found=1\n");
    std::printf("title=%s\n", title);
    std::printf("class=%s\n", className);
    std::printf("rect=%ld,%ld,%ld,%ld\n", bounds.left, bounds.top, bounds.right - bounds.left,
                bounds.bottom - bounds.top);
    std::printf("client=%ld,%ld\n", client.right - client.left, client.bottom - client.top);
    std::printf("desktop=%ld,%ld\n", desktop.right - desktop.left, desktop.bottom - desktop.top);
    std::printf("style=0x%08lX\n", static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)));
    std::printf("exstyle=0x%08lX\n", static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)));
    std::printf("iconic=%d\n", IsIconic(window) ? 1 : 0);
    std::printf("foreground=%d\n", GetForegroundWindow() == window ? 1 : 0);
    return 0;
}

int PrintBoxes(DWORD timeoutMs)
{
    if (!WaitFor(timeoutMs, [] { return !ProgramBoxes().empty(); })) {
        std::printf("boxes=0\n");
        return 1;
    }
    // The main window's visibility at the moment the box is up.
    HWND main = MainWindow();
    std::printf("main-exists=%d\n", main != nullptr ? 1 : 0);
    std::printf("main-visible=%d\n", main != nullptr && IsWindowVisible(main) ? 1 : 0);
    const std::vector<HWND> boxes = ProgramBoxes();
    std::printf("boxes=%u\n", static_cast<unsigned>(boxes.size()));
    for (HWND box : boxes) {
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        std::printf("text=%s\n", text);
    }
    return 0;
}

// The exit code as Windows gives it: Wine's server may kill a process that
// has ended but is slow to leave, and its Unix status then tells nothing.
int PrintExitCode(DWORD timeoutMs)
{
    HWND window = MainWindow();
    DWORD processId = 0;
    if (window == nullptr || GetWindowThreadProcessId(window, &processId) == 0) {
        std::printf("found=0\n");
        return 1;
    }
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        std::printf("found=1\nopened=0\n");
        return 1;
    }
    std::printf("holding=%lu\n", static_cast<unsigned long>(processId));
    std::fflush(stdout);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!ended) {
        std::printf("ended=0\n");
        return 1;
    }
    std::printf("exit=%lu\n", static_cast<unsigned long>(code));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    const DWORD timeoutMs = argc > 2 ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) : 0;
    int result = 2;
    if (command == "window") {
        result = PrintWindow(timeoutMs);
    } else if (command == "boxes") {
        result = PrintBoxes(timeoutMs);
    } else if (command == "press") {
        const std::vector<HWND> boxes = ProgramBoxes();
        for (HWND box : boxes) {
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        std::printf("pressed=%u\n", static_cast<unsigned>(boxes.size()));
        result = 0;
    } else if (command == "restore") {
        HWND window = MainWindow();
        if (window != nullptr) {
            ShowWindow(window, SW_RESTORE);
            std::printf("iconic=%d\n", IsIconic(window) ? 1 : 0);
            result = 0;
        }
    } else if (command == "workarea") {
        RECT work = {};
        if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
            std::printf("workarea=%ld,%ld,%ld,%ld\n", work.left, work.top, work.right - work.left,
                        work.bottom - work.top);
            result = 0;
        }
    } else if (command == "exit") {
        result = PrintExitCode(timeoutMs);
    } else if (command == "count-boxes") {
        std::printf("boxes=%u\n", static_cast<unsigned>(ProgramBoxes().size()));
        result = 0;
    } else {
        std::fprintf(stderr, "usage: WindowProbe window|boxes|exit TIMEOUT_MS | press | count-boxes | restore | workarea\n");
    }
    std::fflush(stdout);
    return result;
}
