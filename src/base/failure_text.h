#pragma once
// What the program says of a failure a computation threw, in the window and
// on the command line alike: "out of memory" for std::bad_alloc (whose
// what() is the library's own "std::bad_alloc"), what() for any other
// exception, "an unknown failure" for anything else.

#include <exception>
#include <string>

std::string FailureText(const std::exception& error);
std::string FailureText(const std::exception_ptr& failure);
