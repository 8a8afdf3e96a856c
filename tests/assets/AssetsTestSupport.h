// The assets tests' kit: the object model started once with the assets area's classes, the
// golden images of make_golden.py, and one object moved through the write or read pass over
// 256-byte memory blocks.
#pragma once

#include <string>
#include <vector>

#include "baseclasses/Object.h"

typedef std::vector<UInt8> Bytes;

const Bytes& Golden(const std::string& name);  // empty when the case is missing
Bytes WriteObject(Object& object, TransferOptions options = 0);
// Reads the bytes into the object; gives the reader's end position.
size_t ReadObject(const Bytes& bytes, Object& object, TransferOptions options = 0);
