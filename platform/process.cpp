// Program launch over the toolkit's process class.
#include "platform/process.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// Launches a separate program from a path or bare name plus an argument list. StartProgram hands
// over to StartProgramIn with an empty directory, and StartProgramIn checks path and directory
// before the launch. A failure leaves its reason in Error and answers false.
bool StartProgram(const std::string& Program, const std::vector<std::string>& Arguments, std::string& Error)
{
    return StartProgramIn(Program, Arguments, std::string(), Error);
}

bool StartProgramIn(const std::string& Program, const std::vector<std::string>& Arguments, const std::string& Directory,
    std::string& Error)
{
    Error.clear();
    if (Program.empty()) {
        Error = "No program named";
        return false;
    }
    QString Path = QString::fromStdString(Program);
    // A named file must be a program we may run; a bare name is looked up along the search path.
    if (Path.contains('/')) {
        QFileInfo Info(Path);
        if (!Info.exists() || !Info.isFile() || !Info.isExecutable()) {
            Error = "Cannot run " + Program;
            return false;
        }
    }
    QStringList List;
    for (const std::string& A : Arguments)
        List << QString::fromStdString(A);
    QProcess Process;
    Process.setProgram(Path);
    Process.setArguments(List);
    if (!Directory.empty()) {
        // Checked ahead of the launch so that a missing directory gets its own message. With an
        // empty Directory the program inherits the current one.
        if (!QFileInfo(QString::fromStdString(Directory)).isDir()) {
            Error = "No directory " + Directory;
            return false;
        }
        Process.setWorkingDirectory(QString::fromStdString(Directory));
    }
    qint64 Pid = 0;
    // A detached program outlives the local QProcess. True says it was started, nothing about how
    // it ends.
    if (!Process.startDetached(&Pid)) {
        Error = Process.errorString().toStdString();
        if (Error.empty())
            Error = "Cannot run " + Program;
        return false;
    }
    return true;
}
