/*
 * Holds the abstract transfer owner's defaulted destructor, defined outside its class.
 */
#include "TransferOwner.h"

TransferOwner::~TransferOwner() = default;
