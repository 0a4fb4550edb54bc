#pragma once
// The records of a calendar set: their fields in stored order, the record-format strings their
// file sets are created with, the keys and secondary indexes they are found by, and the small
// text conventions inside them (stored dates and times, colour names, the "|"-separated
// transfer text).
//
// Records are plain structs; conversion to and from the engine's field lists is explicit so a
// record read from disk can never be taken for something it is not: FromFields accepts a short
// or mistyped list (missing or unreadable fields read as empty text or 0) and tells whether
// the list had the record's full layout.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "platform/isam/isam.h"

namespace oravel {

using FileInfo = isam::FileInfo;

// --- File sets of a calendar set -------------------------------------------------------------
// Names are looked up without regard to case; new file sets are created in lower case.
inline constexpr char kApptSet[] = "appt";
inline constexpr char kTodoSet[] = "todolist";
inline constexpr char kPhoneSet[] = "phonebk";    // White Pages
inline constexpr char kYPhoneSet[] = "yphonebk";  // Yellow Pages (in the yellow-pages directory)
inline constexpr char kDocSet[] = "infodocs";
inline constexpr char kNodeSet[] = "node";  // shared between the sets of one directory

// Record-format strings.
inline constexpr char kApptFormat[] = "%$$$$$$X50$%X11$$$";
inline constexpr char kTodoFormat[] = "$$$$X50$%X11$$";
// 34 text fields, the default-number integer, 4 text fields.
inline constexpr char kPhoneFormat[] = "$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$%$$$$";
// The telephone books before version 4.4: 22 text fields.
inline constexpr char kOldPhoneFormat[] = "$$$$$$$$$$$$$$$$$$$$$$";
inline constexpr char kNodeFormat[] = "#,%,%,$,$,$,$";
inline constexpr char kDocFormat[] = "X$*100,$,$,$";

// Secondary indexes, numbered by the 1-based position of their field.
inline constexpr int kApptLinkedNameIndex = 8;
inline constexpr int kApptAlarmIndex = 10;
inline constexpr int kTodoLinkedNameIndex = 5;
inline constexpr int kTodoDateIndex = 7;
inline constexpr int kDocListingIndex = 1;

// Field counts of the layouts.
inline constexpr int kApptFieldCount = 12;
inline constexpr int kTodoFieldCount = 8;
inline constexpr int kPhoneFieldCount = 39;
inline constexpr int kOldPhoneFieldCount = 22;
inline constexpr int kNodeFieldCount = 7;
inline constexpr int kDocFieldCount = 4;
inline constexpr int kDocListingWidth = 100;

// File notes.
inline constexpr char kVersionNote[] = "Version";
inline constexpr char kOwnerNote[] = "Owner";
inline constexpr char kWritePasswordNote[] = "WPass";
inline constexpr char kReadPasswordNote[] = "RPass";
inline constexpr char kDataVersion[] = "4.8";  // version of the current layouts

// Book numbers of links from appointments and to-do items.
inline constexpr int kWhitePages = 1;
inline constexpr int kYellowPages = 2;

// --- Records ---------------------------------------------------------------------------------

// ApptRecord::Type.
namespace ApptType {
constexpr int Appt = 1;
constexpr int DayTitle = 2;
constexpr int DayNotes = 3;
}  // namespace ApptType
// Description a new day-notes record is given.
inline constexpr char kDayNotesDescription[] = "Notes for Today";

// File `appt`.
struct ApptRecord {
    int Type = 0;
    QString Date;        // "mmmm dd, yyyy"
    QString Start_Time;  // stored time; "12:00 AM" for a day title
    QString End_Time;
    QString Description;
    QString Color;  // colour name
    QString Notes;
    QString Linked_Name;  // secondary index (50)
    int Linked_Book = 0;
    QString Alarm_Time;  // date-time key of the alarm moment; secondary index (11)
    QString Lead_Time;   // "HH:MM"
    QString Categories;  // category mask, appointment group
    bool operator==(const ApptRecord&) const = default;
};

// File `todolist`.
struct TodoRecord {
    QString Date;  // "mmmm dd, yyyy"
    QString Description;
    QString Priority;  // "A", "B", "C", "P", "T", "X" (done) or a user-typed code
    QString Notes;
    QString Linked_Name;  // secondary index (50)
    int Linked_Book = 0;
    QString Date_Index;  // IndexDate of Date and Notes; secondary index (11)
    QString Categories;  // category mask, to-do group
    bool operator==(const TodoRecord&) const = default;
};

// Files `phonebk` and `yphonebk`.
struct PhoneRecord {
    QString Name_as_Listed;  // the primary key
    QString Company;
    QString Title;
    QString Primary_Address1;
    QString Primary_Address2;
    QString Primary_City;
    QString Primary_State;
    QString Primary_Zip;
    QString Primary_Country;
    QString Last_Name;
    QString First_Name;
    QString Secondary_Address1;
    QString Secondary_Address2;
    QString Secondary_City;
    QString Secondary_State;
    QString Secondary_Zip;
    QString Secondary_Country;
    QString Business_Phone;
    QString Home_Phone;
    QString Car_Phone;
    QString Car_Label;
    QString Fax_Phone;
    QString Fax_Label;
    QString Categories;  // category mask, telephone-book group
    QString Notes;
    QString Salutation;
    QString Birthdate;
    QString Spouse;
    QString Custom1;
    QString Custom2;
    QString Custom3;
    QString Custom4;
    QString Custom5;
    QString Custom6;
    int Dial_Number = 0;  // 1 business, 2 home, 3 car, 4 fax, 5 pager, 6 other
    QString Pager_Phone;
    QString Other_Phone;
    QString Pager_Label;
    QString Other_Label;
    bool operator==(const PhoneRecord&) const = default;
};

// Telephone books before version 4.4; only read, by the conversion.
struct OldPhoneRecord {
    QString Name_as_Listed;
    QString Company;
    QString Title;
    QString Primary_Address1;
    QString Primary_Address2;
    QString Primary_City;
    QString Primary_State;
    QString Primary_Zip;
    QString Last_Name;
    QString First_Name;
    QString Secondary_Address1;
    QString Secondary_Address2;
    QString Secondary_City;
    QString Secondary_State;
    QString Secondary_Zip;
    QString Business_Phone;
    QString Home_Phone;
    QString Car_Phone;
    QString Car_Label;
    QString Fax_Phone;
    QString Fax_Label;
    QString Notes;
    bool operator==(const OldPhoneRecord&) const = default;
};

// NetMessage::Msg_Kind.
namespace MsgKind {
constexpr int DirectoryEntry = 0;  // also distribution lists
constexpr int Appointment = 1;
constexpr int ToDo = 2;
constexpr int Listing = 3;
constexpr int Note = 4;
constexpr int Confirmation = 5;
constexpr int Rejection = 6;
constexpr int ReplyInProgress = 7;
}  // namespace MsgKind

// File `NODE`.
struct NetMessage {
    double Sent_At = 0;  // date serial plus fraction
    int Msg_Flag = 0;    // 0 none wanted, 1 asked, 3 accepted/owed, 4 rejected/owed, -1 settled
    int Msg_Kind = 0;
    QString Payload;  // transfer text
    QString Reply_Text;
    QString Sender;     // in a directory entry: the set's directory
    QString Recipient;  // in a distribution list: member names, each followed by "|"
    bool operator==(const NetMessage&) const = default;
};

// File `infodocs`.
struct DocLink {
    // Name_as_Listed of the owning entry; fixed width of 100 on disk, held here without the
    // padding the engine adds.
    QString Doc_Listing;
    QString Doc_Title;
    QString Doc_File;
    QString Doc_Processor;
    bool operator==(const DocLink&) const = default;
};

// --- Conversion to and from the engine's field lists --------------------------------------------
isam::Fields ToFields(const ApptRecord& r);
isam::Fields ToFields(const TodoRecord& r);
isam::Fields ToFields(const PhoneRecord& r);
// Field `number` of a record (1-based, in stored order) as text, numbers in decimal; empty for a
// number out of range.
QString FieldText(const ApptRecord& r, int number);
QString FieldText(const TodoRecord& r, int number);
QString FieldText(const PhoneRecord& r, int number);
// The text fields of a record in stored order, joined with blanks; number fields are left out.
QString JoinedTextFields(const ApptRecord& r);
QString JoinedTextFields(const TodoRecord& r);
QString JoinedTextFields(const PhoneRecord& r);
// Where a member of a telephone entry is in its stored fields (0-based), -1 if nowhere.
int PhoneFieldIndex(QString PhoneRecord::*member);
int PhoneFieldIndex(int PhoneRecord::*member);
isam::Fields ToFields(const OldPhoneRecord& r);
isam::Fields ToFields(const NetMessage& r);
isam::Fields ToFields(const DocLink& r);

// Fill `r` from a field list; true when the list had exactly the layout's field count. A
// missing field, or one whose value does not convert, reads as empty text or 0.
bool FromFields(const isam::Fields& fields, ApptRecord& r);
bool FromFields(const isam::Fields& fields, TodoRecord& r);
bool FromFields(const isam::Fields& fields, PhoneRecord& r);
bool FromFields(const isam::Fields& fields, OldPhoneRecord& r);
bool FromFields(const isam::Fields& fields, NetMessage& r);
bool FromFields(const isam::Fields& fields, DocLink& r);

// Field names in stored order, as reports and merges show them.
const QStringList& ApptFieldNames();
const QStringList& TodoFieldNames();
const QStringList& PhoneFieldNames();

// --- Blank records ---------------------------------------------------------------------------
// Set the values of a new entry before it is edited. Categories keep the buffer's value (the
// caller has set them from the current filter).
void BlankAppt(ApptRecord& r);
void BlankTodo(TodoRecord& r);

// --- Directories -----------------------------------------------------------------------------
// A directory name ready to have a file name appended: leading blanks removed and "/" appended
// unless already there. An empty name stays empty, and so does a name of blanks only, which
// would otherwise become the root directory.
QString NormalizeDir(const QString& dir);

// --- Stored dates and times ------------------------------------------------------------------
inline constexpr char kStoredDateFormat[] = "mmmm dd, yyyy";
// Time style 0 (`Time-Style` setting) and 1.
inline constexpr char kStoredTimeFormat12[] = "HH:MM AM/PM";
inline constexpr char kStoredTimeFormat24[] = "HH:MM:SS";

QString StoredDate(const QDate& date);
QString StoredTime(const QTime& time, int timeStyle);
// The stored time format of a time style: style 1 is "HH:MM:SS", anything else "HH:MM AM/PM".
QString StoredTimeFormat(int timeStyle);

// --- Keys ------------------------------------------------------------------------------------
// Date-time key: the day's serial without leading blanks or zeros, then the time's fraction with
// five decimals (35065.43750 for 10:30 AM on 1 January 1996). Empty for an invalid date.
QString DateTimeKey(const QDate& date, const QTime& time);
// The parts of date keys that key ranges are made of: a day's serial, the day part of a key
// (the serial without padding, 35065), and the day serial a key or index key starts with.
int DaySerial(const QDate& date);
QString DayKey(int serial);
int LeadingDay(const QString& key);

// Primary key of an appointment record: the date-time key of date and start time for type 1,
// the day with ".00000" for a day title (type 2), the day alone for day notes (type 3).
// Any date or time text the date reader accepts will do. An unreadable date (any type), an
// unreadable start time (type 1) or an unknown type gives an empty key, which the engine
// refuses with code 6: such a record must not be stored under a key nobody can list.
QString ApptKey(int type, const QString& date, const QString& startTime);

// Primary key of a to-do record: priority, " - ", description, without leading blanks (neither
// of the joined text nor of the description), a TAB, then the date text as stored.
QString TodoKey(const QString& priority, const QString& description, const QString& date);

// Alarm key: the start moment (serial) minus the lead time "HH:MM", reduced to the minute
// (time to the nearest second, seconds dropped) and printed "00000.00000". An empty lead time,
// or one that is no time of day, gives the date-time key of the start moment itself.
QString AlarmKey(double startMoment, const QString& leadTime);

// Index date of a to-do record: the day's serial "00000", with "n" when it has notes (35065n).
// Empty for an invalid or unreadable date.
QString IndexDate(const QDate& date, bool hasNotes);
QString IndexDate(const QString& date, bool hasNotes);

// The keys of records, built from the records themselves.
QString ApptRecordKey(const ApptRecord& r);
// Alarm_Time of an appointment: its own key's moment minus its Lead_Time; empty when the record
// has no key.
QString ApptAlarmKey(const ApptRecord& r);
QString TodoRecordKey(const TodoRecord& r);
// Date_Index of a to-do record from its Date and Notes.
QString TodoIndexDate(const TodoRecord& r);
QString PhoneRecordKey(const PhoneRecord& r);
// A message (Msg_Kind 1..7): Recipient, "[", the kind, "]", Sent_At "00000.00000"
// (Mary[4]35065.43750). Directory entries and lists have keys of their own, below.
QString NetMessageKey(const NetMessage& r);
// The directory entry of a calendar set: the set's name alone.
QString DirectoryEntryKey(const QString& setName);
// A distribution list: "[" name "]".
QString DistributionListKey(const QString& listName);
// A document link: its number with ten digits.
QString DocLinkKey(qint64 number);

// --- Colour names ----------------------------------------------------------------------------
// Palette index of an appointment's colour name.
inline constexpr int kDefaultColor = -1;  // drawn in the view's default colour
// "red" 12, "green" 10, "blue" 9, "grey" 8, "black" 0 (letter case ignored); anything else,
// empty included, kDefaultColor.
int ColorPaletteIndex(const QString& colorName);
// "phone": shown with a telephone picture instead of a colour.
bool IsPhoneColor(const QString& colorName);

// --- Transfer text ---------------------------------------------------------------------------
inline constexpr int kTransferFieldCount = 50;
// The "|"-separated fields of a transfer text, always kTransferFieldCount of them: field k
// (1-based) is the text between the (k-1)-th and the k-th "|". The text after the last "|" is
// not a field; fields beyond the last "|" are empty.
QStringList SplitTransferText(const QString& text);

}  // namespace oravel
