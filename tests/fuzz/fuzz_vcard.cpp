// Feeds arbitrary bytes to the vCard reader and the listings made of its cards. Reading must
// never fail, give only cards of the three versions, and name every listing it makes; and the
// writer and reader must agree: a listing written and read once more settles, so writing and
// reading it again gives the same listing under the same name.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "interchange/vcard.h"
#include "interchange/vcard_phone.h"

namespace {

using namespace oravel;

PhoneCardOptions Options() {
    PhoneCardOptions o;
    o.categories = QStringList(18, QString());
    o.categories[0] = "Family";
    o.categories[3] = "Work";
    o.customLabels = {"E-mail", "", "", "", "", "Web"};
    return o;
}

PhoneRecord Again(const PhoneRecord& r, const PhoneCardOptions& options) {
    QByteArray card;
    AppendVCard(r, options, card);
    const PhonePlan plan = PlanVCardImport(card, options);
    if (plan.entries.size() != 1 || !plan.refusal.isEmpty()) std::abort();
    return plan.entries[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const vcard::ReadResult read = vcard::Read(bytes);
    for (const vcard::Card& card : read.cards) {
        if (card.version != "2.1" && card.version != "3.0" && card.version != "4.0") std::abort();
        for (const vcard::Property& p : card.properties)
            if (p.name.isEmpty() || p.name != p.name.toUpper()) std::abort();
    }
    const PhoneCardOptions options = Options();
    const PhonePlan plan = PlanVCardImport(bytes, options);
    if (!plan.refusal.isEmpty() && !plan.entries.isEmpty()) std::abort();
    for (const PhoneRecord& r : plan.entries) {
        if (r.Name_as_Listed.trimmed().isEmpty()) std::abort();
        const PhoneRecord once = Again(r, options);
        if (once.Name_as_Listed != r.Name_as_Listed) std::abort();
        if (!(Again(once, options) == once)) std::abort();
    }
    return 0;
}
