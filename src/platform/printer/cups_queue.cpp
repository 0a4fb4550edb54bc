/*
 * Asks CUPS directly about a queue and about the last request, giving the reason for a refusal as
 * text and an empty string when there is none.
 */
#include "platform/printer/cups_queue.h"

#include <cups/cups.h>

namespace oravel {

QString QueueRefusal(const QString& printer) {
    // The destination is owned here, and the option strings point into it, so they must be copied
    // before cupsFreeDests.
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toLocal8Bit().constData(), nullptr);
    if (!dest) return QStringLiteral("the print service does not know this printer");
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    QString refusal;
    // Only an explicit "false" refuses; a queue that does not report the option counts as
    // accepting.
    if (accepting && QByteArray(accepting) == "false") {
        const char* why = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
        refusal = QStringLiteral("the printer does not accept jobs now");
        if (why && QByteArray(why) != "none")
            refusal += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(why));
    }
    cupsFreeDests(1, dest);
    return refusal;
}

QString LastJobRefusal() {
    // The successful codes end here; redirections and errors follow.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return {};
    return QString::fromUtf8(cupsLastErrorString());
}

}  // namespace oravel
