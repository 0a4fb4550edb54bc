#include "platform/desktop/url_opener.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace oravel {

UrlOpenResult OpenUrlWithDesktop(const QString& url, int waitMs, const QString& opener) {
    // The process is left to itself when it outlives the wait, so it must not be our child
    // object: it deletes itself when it ends.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    QEventLoop loop;
    bool started = true;
    bool finished = false;
    int exitCode = 0;
    bool crashed = false;
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            started = false;
            loop.quit();
        }
    });
    QObject::connect(process, &QProcess::finished, &loop,
                     [&](int code, QProcess::ExitStatus status) {
                         finished = true;
                         exitCode = code;
                         crashed = status == QProcess::CrashExit;
                         loop.quit();
                     });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    process->start();
    if (started) loop.exec();
    if (!started) {
        delete process;
        return UrlOpenResult::NoHandler;
    }
    if (!finished) return UrlOpenResult::Opened;
    if (crashed) return UrlOpenResult::Failed;
    // xdg-open: 0 done, 3 no program for it; 4 the program failed; 1 and 2 bad arguments.
    switch (exitCode) {
        case 0:
            return UrlOpenResult::Opened;
        case 3:
            return UrlOpenResult::NoHandler;
        default:
            return UrlOpenResult::Failed;
    }
}

}  // namespace oravel
