#pragma once

/**
 * The station's message for a serial port that cannot be opened, the tester's or the badge reader's: captioned
 * "Serial port problem", naming the port number, closing itself after four seconds.
 */
void showSerialPortProblem(int portNumber);
