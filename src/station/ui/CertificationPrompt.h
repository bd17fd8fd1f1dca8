#pragma once

/**
 * The certification gate for CurrentPerson (see CheckCertification(StationQuestions&)), asked with the password
 * window and the message windows. Returns whether the test may start.
 */
bool CheckCertification();
