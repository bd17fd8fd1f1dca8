#pragma once

#include "records/EmployeeTable.h"

#include <functional>

class StationQuestions;

/**
 * The administrator's check before a guarded command: asks for the administrator password until it is right,
 * Cancel is pressed, or the incorrect-password box is left with Cancel, unless the administrator is logged in
 * (or no password is set). A passed check is a log-in, also without a password set; the typed password is not
 * kept. True when the command may run.
 */
bool askAdministratorPassword(StationQuestions& questions);

/**
 * The employee password before the leave window, asked until right or cancelled; true at once when none is
 * set. An administrator log-in and its text survive the question.
 */
bool askEmployeePassword(StationQuestions& questions);

/**
 * The person's own test password before a test, when the person has one and the station asks for it: up to
 * three tries, Cancel ends at once. The administrator's log-in text survives every answer.
 */
bool askTestPassword(StationQuestions& questions, const EmployeeRecord& person);

/**
 * The test window's password change for `person`: the new password asked twice until both agree, a text that
 * may not be a password refused with a warning and asked again; then stored hashed in the records file (read
 * first, read back) and in `person`. Cancel, or `closed` turning true meanwhile, stores nothing. The
 * administrator's log-in text survives every answer. True when the password was stored.
 */
bool changeTestPassword(StationQuestions& questions, EmployeeRecord& person, const std::function<bool()>& closed);
