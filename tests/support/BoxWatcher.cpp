#include "BoxWatcher.h"

#include <algorithm>
#include <chrono>

namespace {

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

BoxWatcher::BoxWatcher() : watcher([this] { Watch(); }) {}

BoxWatcher::~BoxWatcher()
{
    stopping = true;
    watcher.join();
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
