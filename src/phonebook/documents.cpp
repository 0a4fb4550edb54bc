/*
 * Keeps the documents attached to phonebook entries and opens them. DocumentFile holds one handle
 * to the record file: Open must succeed before List, Read, MoveListing and Delete can work, while
 * Save opens the file on demand and the destructor closes it. Records are reached by their key or
 * by their listing, the name of the entry they belong to. A save writes a new record under a free
 * key and then removes the old one. The free functions deal with the desktop: they run a
 * document's command once the user has agreed, or ask which program opens a file.
 */
#include "phonebook/documents.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>

#include "phonebook/phone_entry_logic.h"
#include "store/record_ops.h"

namespace oravel {

namespace {

namespace code = isam::code;
namespace op = isam::op;

// Random draws before the keys are searched one by one: a nearly full file must not keep the
// dialog drawing for ever.
constexpr int kRandomDraws = 200;

}  // namespace

DocumentFile::DocumentFile(CalendarFiles& files)
    : files_(files),
      draw_([] { return QRandomGenerator::global()->bounded(1, kDocKeyLimit + 1); }) {}

DocumentFile::~DocumentFile() { Close(); }

int DocumentFile::Open() {
    if (IsOpen()) return code::Ok;
    const int result = OpenOrCreate(files_, files_.place.dataDir + kDocSet, handle_, kDocFormat);
    if (result != code::Ok) handle_ = isam::kNoHandle;
    return result;
}

void DocumentFile::Close() {
    if (!IsOpen()) return;
    // Every write through the handle has been flushed: a failed close leaves nothing unsaved.
    (void)files_.engine.VMXClose(handle_);
    handle_ = isam::kNoHandle;
}

// Walks the listing index, either through all records for the wildcard or from the first exact
// match on while the listing stays equal. The loop ends only on a code other than Ok, so the
// result is never Ok; MoveListing takes NoRecord as the normal end. On an error the lines read so
// far stay in `out`.
int DocumentFile::List(const QString& listing, QList<DocumentLine>& out) {
    out.clear();
    if (!IsOpen()) return code::BadHandle;
    const bool all = listing == QLatin1String(kWildcardListing);
    QString indexKey, key;
    isam::Fields fields;
    auto get = [&](int operation, const QString& search) {
        return RetryWhileBusy(files_.host, [&] {
            return files_.engine.VMXGet(handle_, kDocListingIndex, operation, search, indexKey, key,
                                        fields);
        });
    };
    int result;
    if (all) {
        result = RetryWhileBusy(files_.host, [&] { return files_.engine.VmxBof(handle_); });
        if (result == code::Ok) result = get(op::Next, {});
    } else {
        result = get(op::Exact, listing);
    }
    while (result == code::Ok) {
        DocLink doc;
        FromFields(fields, doc);
        out.append({key, all ? doc.Doc_Listing + " - " + doc.Doc_Title : doc.Doc_Title});
        result = all ? get(op::Next, {}) : get(op::Next | op::KeyEquals, listing);
    }
    return result;
}

int DocumentFile::Read(const QString& key, DocLink& doc) {
    if (!IsOpen()) return code::BadHandle;
    QString indexKey, found;
    isam::Fields fields;
    const int result = RetryWhileBusy(files_.host, [&] {
        return files_.engine.VMXGet(handle_, 0, op::Exact, key, indexKey, found, fields);
    });
    if (result == code::Ok) FromFields(fields, doc);
    return result;
}

// A failed lookup also counts as absent. Save inserts with InsertOnly, so a key that is taken
// after all comes back as Duplicate.
bool DocumentFile::Exists(const QString& key) {
    QString indexKey, found;
    isam::Fields fields;
    return RetryWhileBusy(files_.host, [&] {
               return files_.engine.VMXGet(handle_, 0, op::Exact | op::KeysOnly, key, indexKey,
                                           found, fields);
           }) == code::Ok;
}

// Empty when all keys from 1 to kDocKeyLimit are taken. The search in order finds a last free key
// even if the random draws missed it.
QString DocumentFile::FreeKey() {
    for (int i = 0; i < kRandomDraws; ++i) {
        const QString key = DocLinkKey(draw_());
        if (!Exists(key)) return key;
    }
    for (int n = 1; n <= kDocKeyLimit; ++n) {
        const QString key = DocLinkKey(n);
        if (!Exists(key)) return key;
    }
    return QString();
}

bool DocumentFile::Save(const QString& listing, const QString& currentKey, DocLink doc,
                        QString& newKey) {
    Host& host = files_.host;
    if (listing == QLatin1String(kWildcardListing)) {
        host.Message(kWildcardSaveText, MsgStyle::Critical);
        return false;
    }
    if (doc.Doc_Title.trimmed().isEmpty()) return false;
    // A document of no entry could never be listed again.
    if (listing.trimmed().isEmpty()) {
        host.Message(kNameRequiredText, MsgStyle::Information, host.MainWindowTitle());
        return false;
    }
    if (!IsOpen()) {
        const int opened = Open();
        if (opened != code::Ok) {
            ShowDbError(host, opened);
            return false;
        }
    }
    doc.Doc_Listing = listing;
    const isam::Fields fields = ToFields(doc);
    // Duplicate as the start value lets the loop run, and it is also the error shown when FreeKey
    // finds no key left.
    int result = code::Duplicate;
    QString key;
    // Another user may take the drawn key between the test and the write: draw again.
    for (int attempt = 0; attempt < 3 && result == code::Duplicate; ++attempt) {
        key = FreeKey();
        if (key.isEmpty()) break;
        result = RetryWhileBusy(host, [&] {
            return files_.engine.VMXPut(handle_, key, fields, isam::put::InsertOnly);
        });
    }
    if (result != code::Ok) {
        ShowDbError(host, result);
        return false;
    }
    // The new record stands from here on; a failure to remove the old one, or to flush, is
    // shown all the same.
    if (!currentKey.isEmpty() && currentKey.compare(key, Qt::CaseInsensitive) != 0) {
        // The new record is written first, so a failed insert leaves the old one in place. If
        // another user has deleted the old record, FreeKey may hand out its key again; removing
        // that key would delete the document just saved, hence the comparison. NoRecord means that
        // the old one is already gone.
        result = RemoveRecord(files_, handle_, currentKey);
        if (result != code::Ok && result != code::NoRecord) ShowDbError(host, result);
    }
    if (const int flushed = FlushFile(files_, handle_); flushed != code::Ok)
        ShowDbError(host, flushed);
    newKey = key;
    return true;
}

bool DocumentFile::Delete(const QString& key, const QString& title) {
    if (title.isEmpty() || key.isEmpty() || !IsOpen()) return false;
    Host& host = files_.host;
    if (host.Message(QString(kDeleteDocumentText) + "\n\n" + title,
                     MsgStyle::YesNo + MsgStyle::Question) != Answer::Yes)
        return false;
    const int result = RetryWhileBusy(host, [&] { return files_.engine.VMXDelete(handle_, key); });
    // NoRecord counts as done: another user may have deleted the document while the question was
    // open.
    if (result != code::Ok && result != code::NoRecord) {
        ShowDbError(host, result);
        return false;
    }
    if (const int flushed = FlushFile(files_, handle_); flushed != code::Ok)
        ShowDbError(host, flushed);
    return true;
}

int DocumentFile::MoveListing(const QString& oldName, const QString& newName, int& moved) {
    moved = 0;
    if (!IsOpen()) return code::BadHandle;
    // The lines are gathered before the first write, because changing Doc_Listing moves a record
    // within the index that List walks. Callers must pass a real name: for kWildcardListing as
    // `oldName`, List returns the documents of all entries.
    QList<DocumentLine> lines;
    const int listed = List(oldName, lines);
    if (listed != code::Ok && listed != code::NoRecord) return listed;
    // One failure does not stop the rest: if the second of three documents fails with an error,
    // `moved` is 2 and that error is returned. Only the first failure is kept, and it goes before
    // a failed flush.
    int failed = code::Ok;
    for (const DocumentLine& line : lines) {
        DocLink doc;
        // One gone since the listing has nothing left to move.
        int result = Read(line.key, doc);
        if (result == code::Ok) {
            doc.Doc_Listing = newName;
            const isam::Fields fields = ToFields(doc);
            result = RetryWhileBusy(files_.host, [&] {
                return files_.engine.VMXPut(handle_, line.key, fields, isam::put::Write);
            });
        }
        if (result == code::Ok)
            ++moved;
        else if (result != code::NoRecord && failed == code::Ok)
            failed = result;
    }
    const int flushed = moved > 0 ? FlushFile(files_, handle_) : code::Ok;
    return failed != code::Ok ? failed : flushed;
}

namespace {

// The program and arguments of a document's command; empty without a command line.
QStringList DocumentCommand(const QString& dataFile, const QString& commandLine) {
    QStringList command = QProcess::splitCommand(commandLine);
    // Added after the split, so a path with blanks stays a single argument.
    if (!command.isEmpty() && !dataFile.isEmpty()) command << dataFile;
    return command;
}

// The setting that records this user's Yes to `command`: the text itself may hold anything a
// settings file cannot.
QString ConfirmedCommandKey(const QString& command) {
    return QStringLiteral("Confirmed Command ") +
           QString::fromLatin1(
               QCryptographicHash::hash(command.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

QString DocumentCommandText(const QString& dataFile, const QString& commandLine) {
    QStringList shown;
    // Quoting keeps the limits of the words visible: a word made of a, a blank and b is shown as
    // "a b", while two separate words are shown as a b. An empty word is shown as two quotes.
    for (QString word : DocumentCommand(dataFile, commandLine)) {
        const bool plain = !word.isEmpty() && std::none_of(word.begin(), word.end(), [](QChar c) {
            return c.isSpace() || c == u'"';
        });
        if (!plain) {
            // Within quotes a quote is written three times, as the command line is split.
            word.replace(QStringLiteral("\""), QStringLiteral("\"\"\""));
            word = u'"' + word + u'"';
        }
        shown << word;
    }
    return shown.join(u' ');
}

// Without a command line the data file must exist and goes to the desktop; with one, the file is
// passed on unchecked as the last argument.
bool OpenAttachedDocument(Host& host, const SettingsPlace& place, const QString& dataFile,
                          const QString& commandLine) {
    bool started = false;
    if (commandLine.trimmed().isEmpty()) {
        started = !dataFile.isEmpty() && QFileInfo::exists(dataFile) && host.OpenDocument(dataFile);
    } else {
        QStringList arguments = DocumentCommand(dataFile, commandLine);
        if (!arguments.isEmpty()) {
            const QString shown = DocumentCommandText(dataFile, commandLine);
            // The Yes belongs to the full text shown, data file included: another file or argument
            // gives another key and asks again.
            const QString confirmed = ConfirmedCommandKey(shown);
            if (ReadSetting(place, confirmed, QString(), SettingsFile::Oravel) !=
                QLatin1String("True")) {
                const Answer answer =
                    host.Message(QString::fromLatin1(kRunDocumentCommandText).arg(shown),
                                 MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);
                // A No ends here without the message below, which is for documents that could not
                // be opened.
                if (answer != Answer::Yes) return false;
                WriteSetting(place, confirmed, QStringLiteral("True"), SettingsFile::Oravel);
            }
            const QString program = arguments.takeFirst();
            started = host.StartProgram(program, arguments);
        }
    }
    if (!started) host.Message(kDocumentNotFoundText, MsgStyle::Exclamation);
    return started;
}

namespace {

// Runs `program` and returns the first line of its output; false when it cannot start, does
// not finish in time or fails.
bool QueryOutput(const QString& program, const QStringList& arguments, QString& line) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(5000)) return false;
    // The caller is blocked in here, at worst for about 16 seconds: 5 for the start, 10 for the
    // end and 1 after the kill, which lets the process go before the QProcess is destroyed.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return false;
    line = QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    return true;
}

}  // namespace

// Asks twice: first for the type of the file, say text/plain, then for the desktop entry that
// handles this type. A query that succeeds but prints nothing means that there is no association,
// while one that does not start, runs too long or exits with an error gives kAssociationFailed.
Association FindAssociation(const QString& file, const QString& xdgMime) {
    if (file.isEmpty() || !QFileInfo(file).isFile()) return {kAssociationMissing, {}};
    QString type;
    if (!QueryOutput(xdgMime, {"query", "filetype", file}, type)) return {kAssociationFailed, {}};
    if (type.isEmpty()) return {kAssociationMissing, {}};
    QString program;
    if (!QueryOutput(xdgMime, {"query", "default", type}, program)) return {kAssociationFailed, {}};
    if (program.isEmpty()) return {kAssociationMissing, {}};
    return {kAssociationFound, program};
}

QString AssociationMessage(int result, const QString& file) {
    // Above 32 means success, as with the Windows call FindExecutable, so there is nothing to
    // show; 32 itself still gets the general error text.
    if (result > 32) return QString();
    switch (result) {
        case 0:
            return "System was out of memory, etc.";
        case 2:
            return file + " was not found or no association exist.";
        case 10:
            return "Internal Error";
        default:
            return "Error ... attempting to get a file association ... there may not an "
                   "association defined.";
    }
}

}  // namespace oravel
