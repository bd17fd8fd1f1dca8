#include "platform/ui/PrintSubmission.h"

#include <cups/cups.h>

bool lastPrintJobAccepted()
{
    // The client library keeps the status of its last request per thread: the job's submission, which it
    // keeps even when it cancels a job whose document was refused.
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}
