#include "platform/isam/isam.h"

namespace oravel::isam {

// "$" text, "%" integer, "#" double, "$*n" fixed text of width n; "X" or "Xnn" before a field
// makes it a secondary index (of the full width, or of its first nn characters); "," may
// separate fields.
bool ParseFormat(const QString& format, QList<FieldFormat>& fields) {
    fields.clear();
    const int n = format.size();
    auto readNumber = [&](int& i, int& value) {
        const int start = i;
        value = 0;
        while (i < n && format[i].isDigit() && i - start < 6)
            value = value * 10 + format[i++].digitValue();
        return i > start;
    };
    int i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c == u',' || c == u' ') {
            ++i;
            continue;
        }
        FieldFormat field;
        if (c == u'X' || c == u'x') {
            ++i;
            int width = 0;
            field.indexWidth = readNumber(i, width) ? width : 0;
            if (i >= n) return false;
        }
        const QChar t = format[i++];
        if (t == u'%') {
            field.type = FieldFormat::Integer;
        } else if (t == u'#') {
            field.type = FieldFormat::Double;
        } else if (t == u'$') {
            if (i < n && format[i] == u'*') {
                ++i;
                if (!readNumber(i, field.width) || field.width <= 0) return false;
                field.type = FieldFormat::FixedText;
            }
        } else {
            return false;
        }
        fields.push_back(field);
    }
    return !fields.isEmpty();
}

}  // namespace oravel::isam
