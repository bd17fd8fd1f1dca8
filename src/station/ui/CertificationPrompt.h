#pragma once

/**
 * The certification gate for CurrentPerson, after the attendance check and before the test: an expired
 * certificate is let through, refused or needs the supervisor's password, as ExpiredCertAccess says; one that
 * expires soon is warned at the person's countdown, which is saved in the records file. Returns whether the
 * test may start. CurrentPerson names the same person afterwards, found again by name and ID after a re-read
 * (-1 when the person has gone from the file meanwhile).
 */
bool CheckCertification();
