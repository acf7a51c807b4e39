#include "desktop/Just1_32.h"

#include "desktop/InstanceChannel.h"
#include "framework/core/ExitList.h"
#include "platform/desktop/WinBase.h"
#include "platform/desktop/WinUser.h"

#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

TPreviousInstance *PreviousInstance = nullptr;

namespace {

// The sizes of the buffers the names pass through.
constexpr DWORD PathBufferSize = 261;
constexpr std::size_t MaxFileName = 255;

} // namespace

void TPreviousInstance::SetExeTitle(const char *fileName)
{
    const std::string name = fileName ? fileName : "";
    if (name.find(".EXE") != std::string::npos)
        m_exeTitle = name.substr(0, name.size() - 4);
}

void TPreviousInstance::CheckRunning()
{
    char path[PathBufferSize] = {};
    GetModuleFileNameA(nullptr, path, PathBufferSize);
    // "/" ends a folder here. "\" and ":" are taken as separators as well;
    // at worst that shortens an odd file name, the same way for every copy.
    const char *name = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            name = p + 1;
    char fileName[PathBufferSize] = {};
    std::memcpy(fileName, name, strnlen(name, MaxFileName));

    SetExeTitle(fileName);
    ChannelName = fileName;
    Mutex = CreateMutexA(nullptr, TRUE, fileName);
    if (Mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        AlreadyRunning = true;
        // The handle holds nothing; dropped at once, so the finalisation has
        // nothing left to close.
        CloseHandle(Mutex);
        Mutex = nullptr;
    } else {
        AlreadyRunning = false;
    }
}

void Just1_32_Initialization()
{
    AddExitProc(Just1_32_Finalization);
    PreviousInstance = new TPreviousInstance;
    PreviousInstance->CheckRunning();
    // Only the holder of the lock listens, so the name is its to take. A
    // copy with no lock at all runs alone and listens for no one.
    if (PreviousInstance->Mutex && !PreviousInstance->ChannelName.empty()) {
        auto *channel = new TInstanceChannel;
        if (channel->listen(PreviousInstance->ChannelName))
            InstanceChannel = channel;
        else
            delete channel;
    }
}

void Just1_32_Finalization()
{
    delete std::exchange(InstanceChannel, nullptr);
    if (PreviousInstance && PreviousInstance->Mutex) {
        CloseHandle(PreviousInstance->Mutex);
        PreviousInstance->Mutex = nullptr;
    }
}

int unloadRunningCopy(std::chrono::milliseconds timeout)
{
    TPreviousInstance probe;
    probe.CheckRunning();
    if (!probe.AlreadyRunning) {
        if (probe.Mutex)
            CloseHandle(probe.Mutex);
        std::fprintf(stderr, "voxaline: Voxaline is not running\n");
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    setHandOverMessage({HandOverMessage::Unload, {}});
    if (!handOverToRunningCopy(probe.ChannelName))
        return 1;
    // Ended means its lock is free; whoever frees it next is not waited for.
    const char *name = probe.ChannelName.c_str();
    while (true) {
        const HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
        const bool held = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
        if (mutex)
            CloseHandle(mutex);
        if (!held)
            return 0;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "voxaline: the running copy did not end\n");
    return 1;
}

std::function<void(int)> TJustOne32::endProcess = [](int exitCode) { Halt(exitCode); };

TJustOne32::TJustOne32(TComponent *owner) : QObject(nullptr), TComponent(owner)
{
    if (PreviousInstance && PreviousInstance->AlreadyRunning)
        handOver();
}

TJustOne32::~TJustOne32() = default;

void TJustOne32::handOver()
{
    // A file named like "VOXALINE.EXE" still has its running copy's window
    // retitled "Already Loaded". Without ".EXE" in the file name the title
    // is empty, and a search for an empty title would pick and retitle some
    // unrelated window.
    const std::string &title = PreviousInstance->ExeTitle();
    if (!title.empty()) {
        char name[PathBufferSize] = {};
        std::strncpy(name, title.c_str(), PathBufferSize - 1);
        if (const HWND found = FindWindowA(nullptr, name))
            SetWindowTextA(found, "Already Loaded");
        // The retitled window no longer matches: this finds another one.
        if (const HWND found = FindWindowA(nullptr, name)) {
            if (IsIconic(found))
                ShowWindow(found, SW_RESTORE);
            else
                BringWindowToTop(found);
        }
    }
    // The running copy brings its keypad forward itself (windows found by
    // title cannot say whether it is hidden to a tray or has no tray); a
    // running copy that does not answer in time is left alone.
    if (!PreviousInstance->ChannelName.empty())
        handOverToRunningCopy(PreviousInstance->ChannelName);
    endProcess(0);
}
