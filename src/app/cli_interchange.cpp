/*
 * Carries out one import or export on an already opened calendar set and turns the result into an
 * exit status. An import goes from the file's bytes to a plan, prints the plan, and only then
 * hands it on to be stored; an export builds its whole text in memory before the destination file
 * is touched. Plans and summaries of finished runs go to standard output, while warnings, refusals
 * and errors go to standard error through PrintError. The caller must have opened the set, and
 * chosen its telephone book, beforehand.
 */
#include "app/cli_interchange.h"

#include <cstdio>

#include "app/cli_host.h"
#include "interchange/interchange_files.h"
#include "platform/fs/atomic_file.h"

namespace oravel {

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;

void Print(const QString& text) {
    const QByteArray bytes = (text.endsWith('\n') ? text : text + '\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// An import that ran through but skipped entries prints its summary on standard output and still
// returns kRefused, so a script can tell a partial import from a full one.
int Finish(const InterchangeOutcome& outcome) {
    if (outcome.code != isam::code::Ok || outcome.cancelled) {
        PrintError(InterchangeSummaryText(outcome));
        return kRefused;
    }
    Print(InterchangeSummaryText(outcome));
    return outcome.skipped.isEmpty() ? kDone : kRefused;
}

int Import(CalendarFiles& files, int timeStyle, const InterchangeCommand& command) {
    QByteArray content;
    QString error;
    if (!ReadInterchangeFile(command.file, content, error)) {
        PrintError(error);
        return kRefused;
    }
    // Checked before any plan is made, so no plan is printed that could not be carried out.
    if (isam::IsReadOnlyMode(files.dbMode)) {
        PrintError(QStringLiteral("The calendar set is open read-only; nothing can be imported."));
        return kRefused;
    }
    switch (KindOfFile(command.file, content)) {
        case InterchangeKind::Calendar: {
            CalendarImportOptions options = CalendarImportOptionsOf(files, timeStyle);
            // Without --through this is a null date, and it replaces whatever horizon the options
            // came with.
            options.horizon = command.through;
            const CalendarPlan plan = PlanCalendarImport(content, options);
            for (const QString& w : plan.warnings) PrintError(w);
            // Warnings are already out by now, so a refused plan still shows them; returning here
            // keeps the plan from being printed or stored.
            if (!plan.refusal.isEmpty()) {
                PrintError(plan.refusal);
                return kRefused;
            }
            Print(CalendarPlanText(plan));
            return Finish(ImportCalendarPlan(files, plan, {}));
        }
        case InterchangeKind::Cards: {
            const PhonePlan plan =
                PlanVCardImport(content, PhoneCardOptionsOf(files, files.place.shownBook));
            for (const QString& w : plan.warnings) PrintError(w);
            if (!plan.refusal.isEmpty()) {
                PrintError(plan.refusal);
                return kRefused;
            }
            Print(PhonePlanText(plan));
            return Finish(ImportPhonePlan(files, files.phone, plan,
                                          command.replace ? ListedName::Replace : ListedName::Skip,
                                          {}));
        }
        case InterchangeKind::Unknown:
            break;
    }
    PrintError(command.file +
               QStringLiteral(" is neither an iCalendar nor a vCard file (it begins with neither "
                              "BEGIN:VCALENDAR nor BEGIN:VCARD)."));
    return kRefused;
}

int Export(CalendarFiles& files, const InterchangeCommand& command) {
    QByteArray text;
    int code = isam::code::Ok, count = 0;
    // There is no content yet, so only the file name can decide the kind; hence the message below
    // asks for an extension.
    const InterchangeKind kind = KindOfFile(command.file, {});
    if (kind == InterchangeKind::Calendar) {
        CalendarExportOptions options = CalendarExportOptionsOf(files);
        options.from = command.from;
        options.through = command.through;
        const CalendarExport out = ExportCalendar(files, options);
        code = out.code;
        text = out.text;
        count = out.events + out.todos + out.journals;
    } else if (kind == InterchangeKind::Cards) {
        const PhoneExport out =
            ExportPhoneBook(files, files.phone, PhoneCardOptionsOf(files, files.place.shownBook));
        code = out.code;
        text = out.text;
        count = out.cards;
    } else {
        PrintError(
            QStringLiteral("Give the export file the extension .ics (appointments and "
                           "to-do items) or .vcf (the telephone book)."));
        return kRefused;
    }
    // Checked before the write, so a failed read of the set leaves a file already at the
    // destination as it was.
    if (code != isam::code::Ok) {
        PrintError(DbErrorText(code));
        return kRefused;
    }
    if (!WriteFileAtomically(command.file, text)) {
        PrintError(command.file + QStringLiteral(" cannot be written."));
        return kRefused;
    }
    Print(ExportWrittenText(count, command.file));
    return kDone;
}

}  // namespace

int RunInterchange(CalendarFiles& files, int timeStyle, const InterchangeCommand& command) {
    return command.import ? Import(files, timeStyle, command) : Export(files, command);
}

}  // namespace oravel
