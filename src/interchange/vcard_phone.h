#pragma once
// Telephone listings as vCards: the White or Yellow Pages written to one .vcf file, and .vcf
// files (2.1, 3.0, 4.0) read into listings.
//
// A listing gives FN (its name as listed), N, ORG, TITLE, one ADR for each address (the
// primary one marked pref, typed work in the Yellow Pages and home in the White Pages), a TEL
// for each number with its types (the default number marked pref, a label as X-ORAVEL-LABEL),
// BDAY, NOTE and CATEGORIES; salutation, spouse and the six custom fields (with their captions
// as X-LABEL) go as X-ORAVEL- properties. The UID is made from the book and the name, so a
// listing exported again keeps it.
//
// Reading takes FN as the name, else "Last, First" from N, else ORG; a card without any is
// skipped. What has no field of its own (a third address, more numbers than fields, e-mail
// addresses and web pages unless a custom field is captioned for them) is added to the notes,
// so nothing of a card is lost. A listing whose name is already in the book is left alone when
// it is the same, and otherwise skipped or replaced as the user chooses: names are keys.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "interchange/interchange_write.h"
#include "interchange/vcard.h"
#include "store/access.h"
#include "store/categories.h"
#include "store/records.h"

namespace oravel {

struct PhoneCardOptions {
    int book = kWhitePages;
    QStringList categories;     // the 18 telephone-book category names
    QStringList customLabels;   // the captions of Custom1..Custom6 (PLabel1..PLabel6)
    QString defaultCategories;  // given to an imported card without known categories
};

// The vCard 3.0 of one listing, appended to `out`; the writer's form serves whole files.
void AppendVCard(const PhoneRecord& r, const PhoneCardOptions& options, QByteArray& out);
void AppendVCard(const PhoneRecord& r, const PhoneCardOptions& options, vcard::Writer& w);

struct PhoneExport {
    int code = 0;            // a failed read; the text is then empty and must not be written
    bool cancelled = false;  // and so is it then
    QByteArray text;
    int cards = 0;
};
// Every listing of the book `handle` that passes `filter` (all when it is not active).
PhoneExport ExportPhoneBook(CalendarFiles& files, isam::Handle handle,
                            const PhoneCardOptions& options, const CategoryFilter& filter = {},
                            const InterchangeProgress& progress = {});

struct PhonePlan {
    QString refusal;  // not empty: the file cannot be imported at all, and why
    QList<PhoneRecord> entries;
    int cards = 0;
    QStringList warnings;
    QList<InterchangeSkip> skipped;
};

PhonePlan PlanVCardImport(const QByteArray& bytes, const PhoneCardOptions& options);
QString PhonePlanText(const PhonePlan& plan);
QStringList PhonePreviewLines(const PhonePlan& plan);

// What becomes of a card whose name is listed already with other fields.
enum class ListedName { Skip, Replace };

InterchangeOutcome ImportPhonePlan(CalendarFiles& files, isam::Handle handle, const PhonePlan& plan,
                                   ListedName listed, const InterchangeProgress& progress);

}  // namespace oravel
