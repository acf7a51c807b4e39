#pragma once

#include "framework/core/Component.h"
#include "platform/desktop/WinDef.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <string>

// One copy of the program at a time. At start-up the unit's initialisation
// asks a named mutex, named after the program's file name, whether a copy
// runs already; a TJustOne32 component on the main window then ends a
// second copy while that window is built, after handing over to the running
// copy through the per-user channel (InstanceChannel.h).

// What start-up found out; one per process, kept until the process ends.
class TPreviousInstance {
public:
    // The program's file name without ".EXE"; empty when the name has no
    // ".EXE" in capitals.
    const std::string &ExeTitle() const { return m_exeTitle; }
    // With ".EXE" anywhere in fileName the last four characters are
    // dropped, whatever they are; otherwise ExeTitle stays as it is.
    void SetExeTitle(const char *fileName);

    // Takes the named mutex, or finds that another copy holds it.
    void CheckRunning();

    HANDLE Mutex = nullptr; // held while this is the first copy
    bool AlreadyRunning = false;
    // The name the running copy listens under for later starts: the
    // program's file name, as the mutex has it; empty before CheckRunning.
    std::string ChannelName;

private:
    std::string m_exeTitle;
};

extern TPreviousInstance *PreviousInstance;

// Called by the program's entry once the framework has started: puts the
// finalisation on the exit list, then creates PreviousInstance and decides.
// A first copy then listens for later starts (InstanceChannel).
void Just1_32_Initialization();
// Stops listening, then closes the mutex handle if this copy still holds it.
void Just1_32_Finalization();

// For "--unload", before the framework starts: asks the copy running under
// this program's file name to end as its tray menu's Unload does, then waits
// until its lock is free. Returns the exit status: 0 when it has ended, or
// when no copy runs (a line on stderr says so); 1, with a line on stderr,
// when it did not answer or did not end within timeout.
int unloadRunningCopy(std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Placed last on the main window: in a second copy its construction hands
// over to the running copy and ends the process.
class TJustOne32 : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TJustOne32(TComponent *owner = nullptr);
    ~TJustOne32() override;
    QObject *object() override { return this; }

    // Ends the process with the given exit code; Halt, unless replaced.
    static std::function<void(int exitCode)> endProcess;

private:
    void handOver();
};
