/*
 * Turns a caught failure into text; the exception_ptr form rethrows it to learn its type and hands
 * a std::exception to the other form.
 */
#include "base/failure_text.h"

#include <new>

std::string FailureText(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "out of memory";
    return error.what();
}

std::string FailureText(const std::exception_ptr& failure)
{
    try {
        // failure must not be null: rethrowing a null pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return FailureText(error);
    } catch (...) {
        return "an unknown failure";
    }
}
