/*
 * Turns a delimited text file into phone-book entries and reports what became of each line.
 * AsciiReader loads the file into memory, settles its encoding and hands out one record per call
 * to Next, while ColumnMap says which column feeds which entry field. ImportedFields turns that
 * map into a list of copies once, then builds a key and a field list for each record.
 * CountExistingNames and ImportAsciiFile share one walk over the records, so both pass over the
 * same column-name and blank records; the import queues entries and writes them in batches. Its
 * ImportOutcome is what ImportSummaryText puts into words.
 */
#include "phonebook/import_logic.h"

#include <csv.h>

#include <QFile>
#include <QStringDecoder>
#include <cstring>

#include "platform/text/datetext.h"
#include "store/record_ops.h"

namespace oravel {

// --- Target fields and the column map --------------------------------------------------------

const QStringList& ImportTargetNames() {
    // A name's position is its target number: 0 means the column is not imported, and name n
    // belongs to kTargetFields[n - 1]. Inserting or moving a name needs the same change in that
    // table and in the k...Target constants below.
    static const QStringList names = {"Disregard Field",
                                      "Name as Listed",
                                      "Company Name",
                                      "Title",
                                      "Primary Address 1",
                                      "Primary Address 2",
                                      "Primary City",
                                      "Primary State",
                                      "Primary Zip",
                                      "Primary Country",
                                      "Last Name",
                                      "First Name",
                                      "Secondary Address 1",
                                      "Secondary Address 2",
                                      "Secondary City",
                                      "Secondary State",
                                      "Secondary Zip",
                                      "Secondary Country",
                                      "Business Phone",
                                      "Home Phone",
                                      "Car Phone",
                                      "Car Field Label",
                                      "Fax Phone",
                                      "Fax Field Label",
                                      "Notes",
                                      "Salutation",
                                      "Birthdate",
                                      "Spouse",
                                      "Custom1",
                                      "Custom2",
                                      "Custom3",
                                      "Custom4",
                                      "Custom5",
                                      "Custom6",
                                      "Pager",
                                      "Other Phone",
                                      "Pager Label",
                                      "Other Label"};
    return names;
}

namespace {

// The entry field of each target, in list order.
constexpr QString PhoneRecord::*kTargetFields[kImportTargetCount] = {
    &PhoneRecord::Name_as_Listed,
    &PhoneRecord::Company,
    &PhoneRecord::Title,
    &PhoneRecord::Primary_Address1,
    &PhoneRecord::Primary_Address2,
    &PhoneRecord::Primary_City,
    &PhoneRecord::Primary_State,
    &PhoneRecord::Primary_Zip,
    &PhoneRecord::Primary_Country,
    &PhoneRecord::Last_Name,
    &PhoneRecord::First_Name,
    &PhoneRecord::Secondary_Address1,
    &PhoneRecord::Secondary_Address2,
    &PhoneRecord::Secondary_City,
    &PhoneRecord::Secondary_State,
    &PhoneRecord::Secondary_Zip,
    &PhoneRecord::Secondary_Country,
    &PhoneRecord::Business_Phone,
    &PhoneRecord::Home_Phone,
    &PhoneRecord::Car_Phone,
    &PhoneRecord::Car_Label,
    &PhoneRecord::Fax_Phone,
    &PhoneRecord::Fax_Label,
    &PhoneRecord::Notes,
    &PhoneRecord::Salutation,
    &PhoneRecord::Birthdate,
    &PhoneRecord::Spouse,
    &PhoneRecord::Custom1,
    &PhoneRecord::Custom2,
    &PhoneRecord::Custom3,
    &PhoneRecord::Custom4,
    &PhoneRecord::Custom5,
    &PhoneRecord::Custom6,
    &PhoneRecord::Pager_Phone,
    &PhoneRecord::Other_Phone,
    &PhoneRecord::Pager_Label,
    &PhoneRecord::Other_Label,
};

}  // namespace

// Target 0 and numbers outside the list give nullptr, so a caller must check before using the
// member. Target 1 reads slot 0 of the table, because "Disregard Field" has no slot there.
QString PhoneRecord::*ImportTargetMember(int target) {
    if (target < 1 || target > kImportTargetCount) return nullptr;
    return kTargetFields[target - 1];
}

namespace {
// Positions in the target list that the name is built from; for example target 10 is
// kTargetFields[9], Last_Name.
constexpr int kNameTarget = 1;
constexpr int kCompanyTarget = 2;
constexpr int kLastNameTarget = 10;
constexpr int kFirstNameTarget = 11;
}  // namespace

// Columns count from 1, and 0 stands for a target without a column. A target holds one column, so
// mapping it again replaces the earlier one, while one column may feed several targets. Mapping to
// target 0 changes nothing; it does not release the column.
void ColumnMap::Map(int column, int target) {
    if (column < 1 || target < 1 || target > kImportTargetCount) return;
    columns_[target] = column;
}

int ColumnMap::ColumnOf(int target) const {
    return target >= 1 && target <= kImportTargetCount ? columns_[target] : 0;
}

// Searches from the highest target down, so a column feeding several targets reports the last of
// them: with column 3 mapped to targets 2 and 10 the answer is 10.
int ColumnMap::TargetOf(int column) const {
    if (column < 1) return kDisregardTarget;
    for (int target = kImportTargetCount; target >= 1; --target) {
        if (columns_[target] == column) return target;
    }
    return kDisregardTarget;
}

// Matches the sources ImportedFields::Name can draw on. A first name does not count, since it is
// used only after a last name.
bool ColumnMap::CanName() const {
    return columns_[kNameTarget] > 0 || columns_[kCompanyTarget] > 0 ||
           columns_[kLastNameTarget] > 0;
}

// --- Reading ---------------------------------------------------------------------------------

struct AsciiReader::Parser {
    // A parser belongs to one delimiter and one set of rules. After an error it is replaced by a
    // new one instead of being repaired.
    Parser(Delimiter delimiter, unsigned char options) {
        csv_init(&p, options);
        if (delimiter == Delimiter::Tab) {
            csv_set_delim(&p, CSV_TAB);
            // The tab separates fields, so only the blank is trimmed.
            csv_set_space_func(&p, [](unsigned char c) { return c == CSV_SPACE ? 1 : 0; });
        }
    }
    ~Parser() { csv_free(&p); }
    // The csv_parser owns a buffer that csv_free releases; a copy would release the same buffer
    // twice.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    // Inside a record: a line fed without ending one.
    bool InRecord() const { return p.pstate != 0; }

    csv_parser p;
};

namespace {

// CSV_STRICT makes csv_parse stop at a misplaced quote, and CSV_STRICT_FINI makes csv_fini fail
// when the data ends inside a quoted field. Next relies on both to notice broken records; without
// these options such quotes are taken as text.
constexpr unsigned char kStrict = CSV_STRICT | CSV_STRICT_FINI;
constexpr unsigned char kLenient = 0;

// Checks that the bytes are well-formed UTF-8 from start to end; an empty range passes. Callers
// use the answer to choose the encoding, so one bad sequence anywhere makes it false.
bool IsUtf8(const unsigned char* s, qint64 n) {
    qint64 i = 0;
    while (i < n) {
        // Eight plain ASCII bytes at a time: most of a typical file.
        if (i + 8 <= n) {
            quint64 word;
            // Copied instead of read through a cast pointer, because s + i need not be aligned for
            // a 64-bit number.
            std::memcpy(&word, s + i, 8);
            // A set top bit in any of the eight bytes sends the loop to the bytewise path for one
            // character, after which the fast test is tried again.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        // The smallest code point that needs this many bytes; anything below it was encoded longer
        // than allowed.
        unsigned min;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            // The bound is tested before the byte is read, so a sequence cut off at the end is
            // refused without reading past it.
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Refuses overlong forms, values beyond Unicode and surrogates. C3 A9 gives (3 << 6) |
        // 0x29 = 0xE9, which is at least 0x80 and passes; C0 80 gives 0 and fails.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

// Windows-1252 at 0x80..0x9F; the rest is Latin-1. Unassigned bytes keep their Latin-1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

bool IsUtf8Text(QByteArrayView bytes) {
    return IsUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

QString FromCp1252(QByteArrayView bytes) {
    // Each byte becomes exactly one QChar, so the length is known beforehand and the loop fills
    // every position left uninitialized here.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Byte 0x93 takes table slot 0x13 and becomes U+201C; byte 0xE9 lies outside the table's
        // range and stays U+00E9.
        out[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return text;
}

AsciiReader::AsciiReader(Delimiter delimiter) : delimiter_(delimiter) {}

// Defined here and not in the class, because destroying strict_ needs the complete Parser type.
AsciiReader::~AsciiReader() = default;

bool AsciiReader::Open(const QString& path) {
    // Read whole rather than mapped: a file cut short by another program while mapped would
    // end the program.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes_ = file.readAll();
    // readAll returns whatever it got before an error, so the error state is what keeps half a
    // file from being imported as a whole one.
    if (file.error() != QFileDevice::NoError) return false;
    data_ = bytes_.constData();
    size_ = bytes_.size();
    Prepare();
    return true;
}

void AsciiReader::SetData(const QByteArray& bytes) {
    bytes_ = bytes;
    // data_ points into the buffer of bytes_, so bytes_ must not change without data_ and size_
    // being set again.
    data_ = bytes_.constData();
    size_ = bytes_.size();
    Prepare();
}

// Rewinds to the first record and clears what an earlier file left behind. The byte order mark is
// dealt with first, as both the encoding test and the parsing start behind it.
void AsciiReader::Prepare() {
    const auto* u = reinterpret_cast<const unsigned char*>(data_);
    pos_ = 0;
    if (size_ >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF))) {
        // UTF-16 text (a spreadsheet's "Unicode text"): read it as UTF-8 from here on.
        QStringDecoder decoder(u[0] == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        // The text is decoded into its own QString before bytes_ is replaced, since data_ still
        // points into the old buffer. From then on pos_ and size_ count UTF-8 bytes, not the bytes
        // of the file.
        const QString text = decoder(QByteArrayView(data_ + 2, size_ - 2));
        bytes_ = text.toUtf8();
        data_ = bytes_.constData();
        size_ = bytes_.size();
        u = reinterpret_cast<const unsigned char*>(data_);
    } else if (size_ >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        pos_ = 3;
    }
    // One encoding holds for the whole file: a single byte sequence that is not UTF-8 makes every
    // field decode as Windows-1252.
    encoding_ = IsUtf8(u + pos_, size_ - pos_) ? Encoding::Utf8 : Encoding::Cp1252;
    // -1 marks the line feed remembered by LineLength as unknown; a position from an earlier
    // buffer would give wrong line lengths.
    lfFrom_ = -1;
    nextLf_ = -1;
    strict_ = std::make_unique<Parser>(delimiter_, kStrict);
    nextLine_ = 1;
    line_ = 0;
    inRecord_ = false;
    rowDone_ = false;
    hasZero_ = false;
    pending_.clear();
    fields_.clear();
}

QString AsciiReader::Decode(const char* data, size_t length) const {
    if (encoding_ == Encoding::Utf8) {
        // QString::fromUtf8 would drop a field's leading U+FEFF, which is text here.
        if (length >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                          QStringDecoder::Flag::ConvertInitialBom);
            return utf8.decode(QByteArrayView(data, qsizetype(length)));
        }
        return QString::fromUtf8(data, qsizetype(length));
    }
    return FromCp1252(QByteArrayView(data, qsizetype(length)));
}

// Called by libcsv for each finished field. The text is decoded into its own string at once,
// because the parser reuses its buffer for the next field. A zero byte only raises a flag here;
// the record is refused once its row is complete.
void AsciiReader::OnField(void* data, size_t length, void* self) {
    auto* reader = static_cast<AsciiReader*>(self);
    const char* text = static_cast<const char*>(data);
    if (length && std::memchr(text, 0, length)) reader->hasZero_ = true;
    reader->pending_.append(length ? reader->Decode(text, length) : QString());
}

// Marks the row as complete and leaves its fields in pending_ for Next or ReadLeniently to take
// over. libcsv does not report empty lines as rows, so they never set the flag.
void AsciiReader::OnRow(int, void* self) { static_cast<AsciiReader*>(self)->rowDone_ = true; }

// The length of the line starting at `from`, with its line end (CRLF, LF or CR).
qint64 AsciiReader::LineLength(qint64 from) const {
    const char* start = data_ + from;
    const char* end = data_ + size_;
    // The next LF is looked up once for all the lines before it, so a file of CR line ends is
    // not searched to its end for every line.
    if (lfFrom_ < 0 || from < lfFrom_ || from > nextLf_) {
        // The remembered position stays valid for every start from lfFrom_ up to nextLf_; without
        // any line feed it is size_, which spares further searches.
        const void* lf = std::memchr(start, '\n', size_t(end - start));
        lfFrom_ = from;
        nextLf_ = lf ? static_cast<const char*>(lf) - data_ : size_;
    }
    const char* lf = data_ + nextLf_;
    // The search for CR stops at the next LF. In "a\rb\r\n" the line at 0 ends at the CR and is 2
    // bytes long; the line at 2 finds its CR directly before the LF and takes both, 3 bytes.
    const void* cr = std::memchr(start, '\r', size_t(lf - start));
    const char* p = cr ? static_cast<const char*>(cr) : lf;
    // A last line without a line end reaches to the end of the data and has nothing to add.
    if (p < end) {
        if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
        ++p;
    }
    return p - (data_ + from);
}

// One line on its own, quotes inside a field taken as text; true when it is a whole record.
bool AsciiReader::ReadLeniently(qint64 from, qint64 length) {
    // A parser of its own leaves strict_ alone, but the callbacks still write to pending_,
    // hasZero_ and rowDone_, so these are cleared first.
    Parser lenient(delimiter_, kLenient);
    pending_.clear();
    hasZero_ = false;
    rowDone_ = false;
    QByteArray line(data_ + from, length);
    // A row is reported when its line end is seen, so the last line of a file may need one added.
    if (!line.endsWith('\n') && !line.endsWith('\r')) line.append('\n');
    csv_parse(&lenient.p, line.constData(), size_t(line.size()), OnField, OnRow, this);
    // Only a finished row counts: one still open ends inside quotes.
    const bool whole = rowDone_ && !hasZero_ && !lenient.InRecord();
    rowDone_ = false;
    if (!whole) {
        pending_.clear();
        return false;
    }
    fields_.swap(pending_);
    pending_.clear();
    return true;
}

// Delivers the next record, feeding the strict parser one line at a time so that the start of each
// record is known. A record can span lines when a quoted field holds a line break. Fields stay
// available until the next call, which clears them.
AsciiReader::Status AsciiReader::Next() {
    // Nothing has been opened or set yet.
    if (!strict_) return Status::End;
    fields_.clear();
    // A record that breaks the rules: start again on the line after its first one.
    auto unreadable = [this] {
        // The old parser is stuck in the middle of the bad record, so a new one takes its place.
        strict_ = std::make_unique<Parser>(delimiter_, kStrict);
        pending_.clear();
        hasZero_ = false;
        rowDone_ = false;
        inRecord_ = false;
        nextLine_ = line_ + 1;
        pos_ = recordFirstLineEnd_;
        return Status::Unreadable;
    };
    auto finish = [this, &unreadable] {
        rowDone_ = false;
        inRecord_ = false;
        // Tested before the fields are handed over, so a record with a zero byte is reported as
        // unreadable and not as a record.
        if (hasZero_) return unreadable();
        fields_.swap(pending_);
        pending_.clear();
        return Status::Record;
    };
    while (pos_ < size_) {
        const qint64 length = LineLength(pos_);
        // Skipped while a quoted field continues, which keeps line_ and the start position at the
        // record's first line.
        if (!inRecord_) {
            line_ = nextLine_;
            recordStart_ = pos_;
            recordFirstLineEnd_ = pos_ + length;
            pending_.clear();
            hasZero_ = false;
        }
        const size_t used =
            csv_parse(&strict_->p, data_ + pos_, size_t(length), OnField, OnRow, this);
        // Moved on before the error check: the comparison with recordFirstLineEnd_ below then
        // tells whether the error lies on the record's first line.
        pos_ += length;
        ++nextLine_;
        // Fewer bytes taken than given means the strict rules were broken. A line such as 5"
        // pipe,12 gets a second, lenient reading; a record already running over several lines does
        // not, as its true end is unknown.
        if (used < size_t(length)) {
            if (recordFirstLineEnd_ == pos_ &&
                ReadLeniently(recordStart_, recordFirstLineEnd_ - recordStart_)) {
                // The strict parser stopped inside this line, so it must be replaced before the
                // next one. Position and line number are already past it.
                strict_ = std::make_unique<Parser>(delimiter_, kStrict);
                inRecord_ = false;
                return Status::Record;
            }
            return unreadable();
        }
        // An empty line completes no row and opens no record, so the loop simply goes on to the
        // next line.
        if (rowDone_) return finish();
        inRecord_ = strict_->InRecord();
    }
    if (!inRecord_) return Status::End;
    // The file ends inside a record: the last line had no line end, or a quote never closed.
    rowDone_ = false;
    // Closes the last field and row as a line end would have done. With a quote still open it
    // fails, and the lines after the record's first are then read again on their own.
    const int rc = csv_fini(&strict_->p, OnField, OnRow, this);
    if (rc != 0 || !rowDone_) return unreadable();
    strict_ = std::make_unique<Parser>(delimiter_, kStrict);
    return finish();
}

// Gives nullopt when the file cannot be opened and an empty list when it holds no readable record.
// Unreadable lines are passed over, as in WalkImportRecords, so the record returned is the one the
// import treats as column names.
std::optional<QStringList> ReadFirstRecord(const QString& path, Delimiter delimiter) {
    AsciiReader reader(delimiter);
    if (!reader.Open(path)) return std::nullopt;
    for (;;) {
        const AsciiReader::Status status = reader.Next();
        if (status == AsciiReader::Status::Record) return reader.Fields();
        if (status == AsciiReader::Status::End) return QStringList();
    }
}

// --- Entries ---------------------------------------------------------------------------------

namespace {

bool AllEmpty(const QStringList& fields) {
    for (const QString& f : fields) {
        if (!f.isEmpty()) return false;
    }
    return true;
}

}  // namespace

// Resolves the map once, so that each record costs only a run through copies_. Columns become
// zero-based here, and a target without a column turns into -1 and is left out.
ImportedFields::ImportedFields(const ColumnMap& map, const QString& categories)
    : categories_(categories) {
    for (int target = 1; target <= kImportTargetCount; ++target) {
        const int column = map.ColumnOf(target) - 1;
        if (column < 0) continue;
        const int field = PhoneFieldIndex(ImportTargetMember(target));
        // The listed name is not a plain copy: Name works it out and Fill stores it. Leaving it
        // out of copies_ also means FillIn never changes the name of a stored entry.
        if (target == kNameTarget) {
            nameColumn_ = column;
        } else {
            copies_.push_back({column, field});
            if (target == kLastNameTarget) lastColumn_ = column;
            if (target == kFirstNameTarget) firstColumn_ = column;
            if (target == kCompanyTarget) companyColumn_ = column;
        }
    }
}

// Builds a complete new entry in `record` and returns its name, which serves as the key. An empty
// name is returned as it is, and the caller has to refuse it.
QString ImportedFields::Fill(const QStringList& fields, isam::Fields& record) const {
    static const int kName = PhoneFieldIndex(&PhoneRecord::Name_as_Listed);
    static const int kCategories = PhoneFieldIndex(&PhoneRecord::Categories);
    static const int kDial = PhoneFieldIndex(&PhoneRecord::Dial_Number);
    // A new list starts as an empty entry; a reused one only ever changes in the fields
    // below, so the others are still empty.
    if (record.size() != kPhoneFieldCount) record = ToFields(PhoneRecord{});
    // Each mapped field is assigned even when the line is too short to have the column, so no
    // value of the previous line survives in a reused list.
    FillIn(fields, record);
    const QString name = Name(fields);
    QVariant* out = record.data();
    out[kName].setValue(name);
    out[kCategories].setValue(categories_);
    out[kDial].setValue(1);
    return name;
}

QString ImportedFields::Name(const QStringList& fields) const {
    // An unmapped column and one beyond the end of a short record both read as empty text.
    auto column = [&](int c) { return c >= 0 ? fields.value(c) : QString(); };
    QString name = column(nameColumn_);
    if (name.isEmpty()) {
        const QString last = column(lastColumn_);
        // With no listed name, "Smith" and "Ann" give "Smith, Ann"; without a last name the
        // company stands in. An empty first name still leaves the comma and blank behind the last
        // name.
        name = last.isEmpty() ? column(companyColumn_) : last + ", " + column(firstColumn_);
    }
    // The key and the stored name are one text, so the entry is found under what it shows.
    return WithoutLeadingBlanks(name);
}

// Overwrites every mapped field, also with empty text, and touches nothing else. Used on a stored
// entry, it therefore keeps the name, the categories and the unmapped fields.
void ImportedFields::FillIn(const QStringList& fields, isam::Fields& record) const {
    QVariant* out = record.data();
    for (const Copy& copy : copies_) {
        if (copy.field < record.size()) out[copy.field].setValue(fields.value(copy.column));
    }
}

// Builds a single entry through the same Fill as the import, so both follow the same rules for
// names and defaults.
PhoneRecord ImportedEntry(const QStringList& fields, const ColumnMap& map,
                          const QString& categories) {
    isam::Fields record;
    ImportedFields(map, categories).Fill(fields, record);
    PhoneRecord entry;
    FromFields(record, entry);
    return entry;
}

// --- Importing -------------------------------------------------------------------------------

namespace {

// Gives -1 when the engine cannot tell, which callers must keep apart from an empty book.
int RecordCount(CalendarFiles& files, isam::Handle phone) {
    isam::FileInfo info;
    const int rc = RetryWhileBusy(files.host, [&] { return files.engine.VmxInfo(phone, info); });
    return rc == isam::code::Ok ? info.Record_Count : -1;
}

// Reads the records of an import one by one: the column names, when the first record holds
// them, and blank records are passed over; events run, progress shows and Cancel is looked for
// every `eventInterval` records. `each` gets every other record (and every unreadable one) and
// returns false to stop; the result is false when Cancel stopped the walk.
bool WalkImportRecords(CalendarFiles& files, AsciiReader& reader, const ImportOptions& options,
                       const std::function<bool(AsciiReader::Status)>& each) {
    // At least 1, so an interval of zero or less means after every record.
    const int interval = std::max(1, options.eventInterval);
    bool namesPending = options.firstLineNames;
    int sinceEvents = 0;
    for (;;) {
        const AsciiReader::Status status = reader.Next();
        // Progress is not reported at the end of the file; both callers do that themselves after
        // the walk.
        if (status == AsciiReader::Status::End) return true;
        if (namesPending && status == AsciiReader::Status::Record) {
            // The record the column list shows: what comes before it was no column names.
            namesPending = false;
        } else if (status == AsciiReader::Status::Unreadable || !AllEmpty(reader.Fields())) {
            // Stopping at the wish of `each` still counts as a completed walk; false is kept for
            // Cancel.
            if (!each(status)) return true;
        }
        // Passed-over records count too, so a long run of blank ones does not freeze the display.
        if (++sinceEvents >= interval) {
            sinceEvents = 0;
            if (options.progress) options.progress(reader.Position(), reader.Size());
            // Events run before the question below, so a Cancel pressed since the last round is
            // noticed in this one.
            files.host.ProcessEvents();
            if (options.cancelRequested && options.cancelRequested()) return false;
        }
    }
}

}  // namespace

// Counts the records whose name is already in the book, without writing anything. A listed name
// that occurs on two lines counts twice. `opened` stays false when the file could not be read.
ExistingCount CountExistingNames(CalendarFiles& files, isam::Handle phone, const QString& path,
                                 const ImportOptions& options) {
    ExistingCount count;
    AsciiReader reader(options.delimiter);
    if (!reader.Open(path)) return count;
    count.opened = true;
    // An empty book holds none of the names: the common first import reads nothing twice.
    if (RecordCount(files, phone) == 0) return count;
    const ImportedFields entries(options.map, options.categories);
    QString indexKey;
    QString primaryKey;
    isam::Fields unused;
    // The walk returns false for Cancel, hence the negation; the count then covers the records
    // read so far.
    count.cancelled = !WalkImportRecords(files, reader, options, [&](AsciiReader::Status status) {
        if (status != AsciiReader::Status::Record) return true;
        const QString name = entries.Name(reader.Fields());
        // The name is built exactly as the import builds its key, and KeysOnly is enough because
        // just the presence of the entry matters.
        if (!name.isEmpty() && GetRecord(files, phone, 0, isam::op::Exact + isam::op::KeysOnly,
                                         name, indexKey, primaryKey, unused) == isam::code::Ok) {
            ++count.existing;
        }
        return true;
    });
    if (options.progress) options.progress(reader.Position(), reader.Size());
    return count;
}

// Every record that is not passed over ends up as written, skipped, unreadable or not written, and
// the last three keep its line number. Lines wait in `batch` until it is full; the counts are
// settled when the engine answers for the batch.
ImportOutcome ImportAsciiFile(CalendarFiles& files, isam::Handle phone, const QString& path,
                              const ImportOptions& options) {
    ImportOutcome outcome;
    // Kept in the result because the summary words the replaced entries by it.
    outcome.existing = options.existing;
    AsciiReader reader(options.delimiter);
    if (!reader.Open(path)) return outcome;
    outcome.opened = true;
    const int before = RecordCount(files, phone);

    const int batchSize = std::max(1, options.batchSize);
    // The batch's items are kept from one batch to the next and overwritten in place.
    QList<isam::PutItem> batch;
    // The number of filled slots in `batch`, which may be larger; batchLines runs parallel to the
    // filled ones.
    qsizetype used = 0;
    QList<int> batchLines;
    QList<int> codes;
    // Capped so that a very large batch size does not claim memory before any line is read.
    batch.reserve(std::min(batchSize, 4096));
    const ImportedFields entries(options.map, options.categories);
    const bool fillIn = options.existing == ExistingNames::FillIn;
    // Filling in reads the stored entry. Lines of one name within a batch need no earlier
    // write: each fills the same fields, so the last of them wins as if written one by one.
    auto write = [&] {
        if (used == 0) return;
        // The engine gets the whole list, so slots left from a larger batch or from a line without
        // a name must go first, or they would be written as well.
        if (used < batch.size()) batch.resize(used);
        // Each batch is committed on its own, and all of them are synced to disk at the end:
        // a sync per batch would cost more than the writing, and an import cut short by a
        // power failure is simply run again.
        const int rc = RetryWhileBusy(files.host, [&] {
            return files.engine.VMXPutMany(phone, batch, codes, isam::Durability::AtFlush);
        });
        for (qsizetype i = 0; i < used; ++i) {
            // A failure of the whole call applies to each of its lines. When the engine returned
            // fewer codes than items, the rest count as I/O errors instead of as written.
            const int c = rc != isam::code::Ok ? rc : codes.value(i, isam::code::IoError);
            if (c == isam::code::Ok) {
                ++outcome.written;
            } else if (c == isam::code::Duplicate && batch[i].putMode == isam::put::InsertOnly) {
                outcome.skipped.push_back(batchLines[i]);
            } else {
                outcome.notWritten.push_back({batchLines[i], DbErrorText(c)});
            }
        }
        // Only the count is reset; the items stay so that their field lists can be used again.
        used = 0;
        batchLines.clear();
    };

    QString indexKey;
    QString primaryKey;
    isam::Fields stored;
    const bool finished =
        WalkImportRecords(files, reader, options, [&](AsciiReader::Status status) {
            // Set for unreadable records as well, so a cancelled import can say how far it came.
            outcome.lastLine = reader.Line();
            if (status == AsciiReader::Status::Unreadable) {
                outcome.unreadable.push_back(reader.Line());
                return true;
            }
            const QStringList& fields = reader.Fields();
            bool filled = false;
            if (fillIn) {
                const QString name = entries.Name(fields);
                filled = !name.isEmpty() &&
                         GetRecord(files, phone, 0, isam::op::Exact, name, indexKey, primaryKey,
                                   stored) == isam::code::Ok &&
                         stored.size() == kPhoneFieldCount;
                if (filled) entries.FillIn(fields, stored);
            }
            // Adds a slot only when none is free. Growing the list may move its items, so the
            // reference below is taken afterwards.
            if (used == batch.size()) batch.emplaceBack();
            isam::PutItem& current = batch[used];
            if (filled) {
                current.key = primaryKey;
                // Swapping hands the stored fields over without copying them; the next lookup
                // refills `stored`.
                current.record.swap(stored);
            } else {
                // A slot that held a stored entry is no empty entry to fill.
                if (fillIn) current.record.clear();
                current.key = entries.Fill(fields, current.record);
            }
            // The slot is not counted in `used`, so the next line overwrites it or the next write
            // cuts it off.
            if (current.key.isEmpty()) {
                outcome.notWritten.push_back({reader.Line(), QString::fromLatin1(kNoNameReason)});
                return true;
            }
            // InsertOnly lets the engine refuse a taken name, which also catches a name repeated
            // within the file; Write replaces the entry.
            current.putMode =
                options.existing == ExistingNames::Skip ? isam::put::InsertOnly : isam::put::Write;
            ++used;
            batchLines.push_back(reader.Line());
            if (used >= batchSize) write();
            return true;
        });
    outcome.cancelled = !finished;
    // Writes the last, partly filled batch, also after Cancel, so the lines already queued are not
    // lost.
    write();
    // The batches were put with AtFlush, so this is the step that brings them to disk; its code is
    // reported apart from the counts.
    if (outcome.written > 0) outcome.flushCode = files.engine.VMXFlush(phone);
    if (options.progress) options.progress(reader.Position(), reader.Size());

    const int after = RecordCount(files, phone);
    if (before >= 0 && after >= 0) {
        // What was written without making the book grow replaced something: 10 written while the
        // count goes from 100 to 107 gives 3. A later line of the same name counts as well. The
        // lower bound covers growth from other sources, and without both counts the number is not
        // worked out.
        outcome.replaced = std::max(0, outcome.written - (after - before));
    }
    return outcome;
}

namespace {

constexpr int kListedLines = 20;

// Keeps a message readable after a bad import: 23 lines show as the first 20 numbers followed by "
// and 3 more".
QString LineList(const QList<int>& lines) {
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < kListedLines; ++i) {
        shown << QString::number(lines[i]);
    }
    QString text = shown.join(", ");
    if (lines.size() > kListedLines) {
        text += QString(" and %1 more").arg(lines.size() - kListedLines);
    }
    return text;
}

QString Entries(int n) { return n == 1 ? QStringLiteral("1 entry") : QString("%1 entries").arg(n); }

}  // namespace

// The first sentence is always present; each later part appears only when it has something to
// tell.
QString ImportSummaryText(const ImportOutcome& outcome) {
    QString text = outcome.cancelled
                       ? QString("Import cancelled at line %1: %2 written.")
                             .arg(outcome.lastLine)
                             .arg(Entries(outcome.written))
                       : QString("Import finished: %1 written.").arg(Entries(outcome.written));
    if (outcome.replaced > 0) {
        text += QString(outcome.existing == ExistingNames::FillIn
                            ? "\n%1 filled in an entry of the same name."
                            : "\n%1 replaced an entry of the same name.")
                    .arg(outcome.replaced == 1 ? QStringLiteral("1 of them")
                                               : QString("%1 of them").arg(outcome.replaced));
    }
    if (outcome.flushCode != isam::code::Ok) {
        text += "\n\nThe entries written could not be made safe on disk: " +
                DbErrorText(outcome.flushCode);
    }
    if (!outcome.skipped.isEmpty()) {
        text += QString("\n\nLines skipped because their name is already listed: %1.")
                    .arg(LineList(outcome.skipped));
    }
    if (!outcome.unreadable.isEmpty()) {
        text += QString("\n\nLines that could not be read and were not imported: %1.")
                    .arg(LineList(outcome.unreadable));
    }
    if (!outcome.notWritten.isEmpty()) {
        // Grouped by reason, in the order the reasons first came up.
        QStringList reasons;
        // Runs parallel to `reasons`: lines[k] holds the line numbers for reasons[k], and both
        // grow together.
        QList<QList<int>> lines;
        for (const ImportLineFailure& f : outcome.notWritten) {
            qsizetype k = reasons.indexOf(f.reason);
            if (k < 0) {
                reasons << f.reason;
                lines.push_back({});
                k = reasons.size() - 1;
            }
            lines[k].push_back(f.line);
        }
        text += QString("\n\n%1 not written:").arg(Entries(int(outcome.notWritten.size())));
        for (qsizetype k = 0; k < reasons.size(); ++k) {
            // The three texts are put in by one call to arg, so a percent sign with a digit inside
            // a reason is not taken for a placeholder.
            text +=
                QString("\n%1 %2 (%3)")
                    .arg(lines[k].size() == 1 ? "line" : "lines", LineList(lines[k]), reasons[k]);
        }
    }
    return text;
}

}  // namespace oravel
