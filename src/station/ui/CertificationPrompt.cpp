/*
 * Runs the certification check with question windows parented to the active window and returns its
 * answer.
 */
#include "station/ui/CertificationPrompt.h"

#include "station/CertificationGate.h"
#include "station/ui/StationQuestionWindows.h"

bool CheckCertification()
{
    WindowStationQuestions questions(WindowStationQuestions::Parent::ActiveWindow);
    return CheckCertification(questions);
}
