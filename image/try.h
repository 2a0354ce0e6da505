// Error propagation for the library's readers and writers.
#pragma once

#include <utility>

#define QM_CONCAT_INNER(a, b) a##b
#define QM_CONCAT(a, b) QM_CONCAT_INNER(a, b)

// QM_TRY(declaration, expression): evaluates a Result; returns its error from
// the enclosing function, or moves its value into the declaration.
#define QM_TRY(declaration, expression)                                           \
  auto QM_CONCAT(qm_try_, __LINE__) = (expression);                               \
  if (!QM_CONCAT(qm_try_, __LINE__)) return QM_CONCAT(qm_try_, __LINE__).error(); \
  declaration = std::move(QM_CONCAT(qm_try_, __LINE__)).value()

// QM_CHECK(expression): returns the error of a failed Status.
#define QM_CHECK(expression)                  \
  do {                                        \
    auto qm_status = (expression);            \
    if (!qm_status) return qm_status.error(); \
  } while (false)
