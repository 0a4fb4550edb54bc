#include "platform/desktop/url_opener.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace oravel {

namespace {

struct Run {
    bool started = false;
    bool finished = false;
    bool crashed = false;
    int exitCode = 0;
    QByteArray output;
};

// Runs `program` and lets events run until it ends or `waitMs` pass. A program still running
// then is left to itself (it deletes itself when it ends), so it is no child of anything here.
Run RunAndWait(const QString& program, const QStringList& arguments, int waitMs, bool keepOutput) {
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    if (!keepOutput) process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    Run run;
    run.started = true;
    QEventLoop loop;
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            run.started = false;
            loop.quit();
        }
    });
    QObject::connect(process, &QProcess::finished, &loop,
                     [&](int code, QProcess::ExitStatus status) {
                         run.finished = true;
                         run.exitCode = code;
                         run.crashed = status == QProcess::CrashExit;
                         if (keepOutput) run.output = process->readAllStandardOutput();
                         loop.quit();
                     });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    process->start();
    if (run.started && !run.finished) loop.exec();
    if (!run.started) delete process;
    return run;
}

}  // namespace

UrlOpenResult OpenUrlWithDesktop(const QString& url, int waitMs, const QString& opener) {
    // Desktops differ in what xdg-open answers when no program takes a scheme (GNOME's says
    // the action failed), so the registration is asked first.
    const QString scheme = QUrl(url).scheme();
    if (!scheme.isEmpty()) {
        const Run query = RunAndWait(QStringLiteral("xdg-mime"),
                                     {QStringLiteral("query"), QStringLiteral("default"),
                                      QStringLiteral("x-scheme-handler/") + scheme},
                                     waitMs, true);
        if (query.finished && !query.crashed && query.exitCode == 0 &&
            query.output.trimmed().isEmpty())
            return UrlOpenResult::NoHandler;
    }
    const Run open = RunAndWait(opener, {url}, waitMs, false);
    if (!open.started) return UrlOpenResult::NoHandler;
    if (!open.finished) return UrlOpenResult::Opened;
    if (open.crashed) return UrlOpenResult::Failed;
    // xdg-open: 0 done, 3 no program for it; 4 the program failed; 1 and 2 bad arguments.
    switch (open.exitCode) {
        case 0:
            return UrlOpenResult::Opened;
        case 3:
            return UrlOpenResult::NoHandler;
        default:
            return UrlOpenResult::Failed;
    }
}

}  // namespace oravel
