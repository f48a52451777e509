#pragma once

#include "platform/Error.h"

// Raised by the dataset layer when SQLite refuses an operation or a database
// file is missing; user commands catch it at their boundary and show it.
class DatabaseError : public Error
{
public:
    using Error::Error;
};
