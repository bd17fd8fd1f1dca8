#pragma once

#include <functional>

/** Lets pending window messages run for about `ms` milliseconds (a plain sleep without an event loop). */
void waitProcessingEvents(int ms);

/**
 * Runs `attempt` up to `attempts` times, waiting about `waitMs` between two tries with pending events
 * processed, so that a file held by another station gets a real chance to come free.
 */
bool retryWithEvents(int attempts, const std::function<bool()>& attempt, int waitMs = 100);

/** How long retries wait; tests shorten it. */
void setRetryWaitScale(double scale);
