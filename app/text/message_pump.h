// processPendingEvents: handles every message waiting in the calling thread's
// queue and returns as soon as the queue is empty; it never waits.
#pragma once

namespace qm::app {

void processPendingEvents();

}  // namespace qm::app
