#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Watches for message boxes of this process from a second thread, records their
// caption and text, and presses OK so that the caller's MessageBoxA returns.
// While it watches it also sees, through this executable's import table, the
// arguments of every MessageBoxA call the program makes, and passes them on.
class BoxWatcher {
public:
    // A box as it appears on the screen.
    struct Box {
        std::string caption;
        std::string text;
    };
    // A MessageBoxA call as the program made it.
    struct Request {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
    };

    BoxWatcher();
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<Box> Boxes();
    std::vector<Request> Requests();

private:
    void Watch();

    std::atomic<bool> stopping{false};
    std::mutex boxesLock;
    std::vector<Box> boxes;
    std::vector<HWND> pressed;
    std::thread watcher;
};

// Expects exactly one failure box, asked for with no owner, the window title
// as caption and MB_ICONERROR alone, and shown on the screen with that text.
void ExpectOneFailureBox(BoxWatcher& watcher, const std::string& text);
