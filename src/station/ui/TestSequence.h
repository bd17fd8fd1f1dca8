#pragma once

#include <QtGlobal>

class RS232Form;

/**
 * Starts a test for the employee at `personIndex` of the table, right after identification and the gates.
 * The record is copied at once, so that a re-read of the records file during the test cannot change whose
 * test it is. When the employee has a test password and the station asks for it, it is asked up to three
 * times; a wrong third answer or Cancel starts nothing. Returns the opened test window, or null.
 */
RS232Form* StartEmployeeTest(qint32 personIndex);

/** The same for CurrentPerson. */
RS232Form* StartEmployeeTest();
