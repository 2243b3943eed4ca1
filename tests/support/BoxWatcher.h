#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Watches for message boxes of this process from a second thread, records their
// caption and text, and presses OK so that the caller's MessageBoxA returns.
class BoxWatcher {
public:
    struct Box {
        std::string caption;
        std::string text;
    };

    BoxWatcher();
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<Box> Boxes();

private:
    void Watch();

    std::atomic<bool> stopping{false};
    std::mutex boxesLock;
    std::vector<Box> boxes;
    std::vector<HWND> pressed;
    std::thread watcher;
};
