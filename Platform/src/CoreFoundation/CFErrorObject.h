// CFError: a domain, a code and a readable description.
#pragma once

#include "CFObject.h"

#include <CoreFoundation/CFError.h>

#include <string>

struct __CFError final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDError;

  __CFError(CFErrorDomain domain, CFIndex code, std::string description)
      : Object(TYPE_ID), mDomain(domain), mCode(code), mDescription(std::move(description))
  {
  }

  const CFErrorDomain mDomain; // a constant string
  const CFIndex mCode;
  const std::string mDescription;

  std::string Description() const override { return mDescription; }
};

namespace cf
{

// Stores a new error in *error when error is not null.
void SetError(CFErrorRef* error, CFIndex code, std::string description);

} // namespace cf
