#pragma once
// What the print service says of a queue and of the job last handed to it. Qt hands a job to
// CUPS when its painter ends and drops the answer, so a refused job would look printed; these
// ask CUPS itself.

#include <QString>

namespace oravel {

// Why the queue `printer` will not take a job now (it rejects jobs, or is not there); empty
// when it will. Asking also clears the thread's last print-service error, so call it right
// before the job.
[[nodiscard]] QString QueueRefusal(const QString& printer);

// Why the print service refused the last job handed to it from this thread; empty when it was
// taken.
[[nodiscard]] QString LastJobRefusal();

}  // namespace oravel
