// The mail merge beside the container it writes:
//     NAME: ours X, baseline Y, ratio R
// ours: reading the merge data file of 10,000 listings and merging them into a one-page
// template, written as one OpenDocument text; baseline: the same 10,000 filled pages (the
// content ours made, already in memory) written as one OpenDocument with libzip directly.
// X and Y are medians in ms; R the median of the rounds' own ratios.
#include <zip.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "../bench_support.h"
#include "phonebook/merge_logic.h"
#include "platform/odf/odf_merge.h"

using namespace oravel;
using oravel::bench::Clock;
using oravel::bench::Median;
using oravel::bench::Millis;

namespace {

// Builds made-up records of 36 values each; positions not assigned stay empty strings. The moduli
// make some values repeat: for i = 1000 the company is number 23 (1000 % 977), the street number
// 201 (1000 % 400 + 1), the zip 60001 and the phone ends in 1000. The commas, double quotes and
// ampersand are deliberate content, since an ampersand has to be escaped in XML.
MergeData Listings(int count) {
    MergeData data{MergeFieldNames(), {}};
    for (int i = 0; i < count; ++i) {
        QStringList v(36);
        v[0] = QStringLiteral("Listing %1, Person").arg(i);
        v[1] = QStringLiteral("Company %1 & Sons").arg(i % 977);
        v[2] = QStringLiteral("Director");
        v[3] = QStringLiteral("%1 Main Street").arg(i % 400 + 1);
        v[5] = QStringLiteral("Springfield");
        v[6] = QStringLiteral("IL");
        v[7] = QStringLiteral("%1").arg(60000 + i % 999, 5, 10, QChar('0'));
        v[9] = QStringLiteral("Person");
        v[10] = QStringLiteral("Listing %1").arg(i);
        v[17] = QStringLiteral("(555) 010-%1").arg(i % 10000, 4, 10, QChar('0'));
        v[23] = QStringLiteral("Dear \"Listing\" %1").arg(i);
        data.records.push_back(v);
    }
    return data;
}

// Eleven placeholders over ten distinct names: <Company> comes twice, the second time in the
// middle of a long sentence.
const QStringList kLetter = {
    "<First_Name> <Last_Name>",
    "<Title>, <Company>",
    "<Primary_Address1>",
    "<Primary_City>, <Primary_State> <Primary_Zip>",
    "",
    "<Salutation>:",
    "",
    "Thank you for your order of last month. We are glad to tell you that everything you asked "
    "for has been sent today and should reach <Company> within the week.",
    "Should anything be missing, call us at any time; your account is kept under the number "
    "<Business_Phone>.",
    "",
    "Yours sincerely,",
    "",
    "The Order Desk"};

// The baseline: the package's entries written to `path` with libzip, mimetype first and
// stored, the rest deflated, as ours writes them.
bool WriteWithLibzip(const QString& path, const odf::Package& package) {
    // ZIP_TRUNCATE drops the archive left by the previous round, so each round writes into an
    // empty one.
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) return false;
    // Kept in a local until the end of the function: libzip does not copy a buffer source and
    // reads it only in zip_close.
    const QByteArray mime = package.mimeType.toUtf8();
    auto add = [&](const char* name, const QByteArray& data, bool store) {
        // The final 0 leaves the buffer's ownership with the caller, so libzip will not free
        // memory that belongs to a QByteArray.
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t i = s ? zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) return false;
        // Without this call an entry keeps libzip's default compression, which is what the entries
        // other than mimetype get.
        return !store || zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0) == 0;
    };
    bool ok = add("mimetype", mime, true);
    QList<QByteArray> names;
    for (const odf::Entry& e : package.entries) names.push_back(e.name.toUtf8());
    for (qsizetype i = 0; ok && i < package.entries.size(); ++i)
        ok = add(names[i].constData(), package.entries[i].data, false);
    // The compressing and writing happen inside zip_close, so most of the measured work is here.
    // When it fails the archive is still open and has to be released with zip_discard; after a
    // success the handle is gone.
    if (!ok || zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto total = Clock::now();
    const int count = 10000;
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/merge-scratch-XXXXXX");
    const QString templ = dir.filePath("letter.ott");
    const QString dataPath = dir.filePath("letters.csv");
    if (!odf::WritePackage(templ, odf::TemplateWithFields(kLetter)))
        bench::Fail("cannot write the template");
    if (!WriteMergeDataFile(dataPath, Listings(count))) bench::Fail("cannot write the data file");

    // One full run, from the data file on disk to the finished document. The letter count is
    // checked so that a merge that stops short is not timed as a fast one.
    auto ours = [&] {
        const auto data = ReadMergeFile(dataPath);
        if (!data) bench::Fail("cannot read the data file");
        const MergeOutcome outcome = MergeToDocument(templ, *data, dir.filePath("ours.odt"));
        if (!outcome.ok || outcome.letters != count) bench::Fail("merge failed: " + outcome.error);
    };
    // This untimed run must come first: it produces the document whose entries the baseline
    // writes.
    ours();
    // Held in memory from here on, so later runs may overwrite ours.odt without changing the
    // baseline's input.
    const odf::ReadResult made = odf::ReadPackage(dir.filePath("ours.odt"));
    if (!made.ok) bench::Fail("cannot read the merged document back");
    std::printf("info: %d letters, content %.1f MB, document %.1f MB\n", count,
                made.package.Find("content.xml")->data.size() / 1e6,
                QFile(dir.filePath("ours.odt")).size() / 1e6);
    auto baseline = [&] {
        if (!WriteWithLibzip(dir.filePath("baseline.odt"), made.package))
            bench::Fail("libzip could not write the document");
    };

    std::vector<double> oursMs, baseMs, ratios;
    for (int round = 0; round < 7; ++round) {
        double o = 0, b = 0;
        auto timeOurs = [&] {
            const auto t = Clock::now();
            ours();
            o = Millis(t);
        };
        auto timeBase = [&] {
            const auto t = Clock::now();
            baseline();
            b = Millis(t);
        };
        // Even rounds time ours first, odd rounds the baseline, so neither side always gains or
        // suffers from following the other.
        if (round % 2) {
            timeBase();
            timeOurs();
        } else {
            timeOurs();
            timeBase();
        }
        oursMs.push_back(o);
        baseMs.push_back(b);
        ratios.push_back(o / b);
    }
    // Not always the quotient of the two medians printed beside it: times of 10, 20, 30 against
    // 10, 10, 30 give ratios 1, 2, 1 and a median of 1, while the medians 20 and 10 would give 2.
    const double ratio = Median(ratios);
    std::printf("merge_10k: ours %.1f ms, baseline %.1f ms, ratio %.2f\n", Median(oursMs),
                Median(baseMs), ratio);
    // Missing the target only prints a line; the exit code depends on ErrorSeen alone.
    if (ratio > 3) std::printf("info: merge_10k is over its target of 3.0\n");
    std::printf("info: total %.1f s\n", Millis(total) / 1000);
    return bench::ErrorSeen() ? 1 : 0;
}
