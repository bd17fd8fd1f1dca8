/*
 * Shows the station's alert for a serial port that cannot be opened, naming its port number.
 */
#include "station/ui/PortProblem.h"

#include "records/NumberText.h"
#include "records/ui/ErrMsgFrm.h"

void showSerialPortProblem(int portNumber)
{
    ErrMsgFrm::showAlert(QStringLiteral(" Could not open port ") + numtext::basicInt(portNumber),
                         QStringLiteral("Serial port problem"), 16, true);
}
