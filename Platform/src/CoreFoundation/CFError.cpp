/*
 * Creates and reads CFError objects. cf::SetError is how other code reports a failure, always in
 * the Cocoa domain, and the accessors return null or zero for a reference that is not an error.
 */
#include "CFErrorObject.h"
#include "CFStringObject.h"

const CFErrorDomain kCFErrorDomainCocoa = CFSTR("NSCocoaErrorDomain");

namespace cf
{

void SetError(CFErrorRef* error, CFIndex code, std::string description)
{
  if (error)
    *error = new __CFError(kCFErrorDomainCocoa, code, std::move(description));
}

} // namespace cf

CFTypeID CFErrorGetTypeID(void)
{
  return cf::kTypeIDError;
}

CFErrorDomain CFErrorGetDomain(CFErrorRef err)
{
  auto* error = cf::As<__CFError>(err);
  return error ? error->mDomain : nullptr;
}

CFIndex CFErrorGetCode(CFErrorRef err)
{
  auto* error = cf::As<__CFError>(err);
  return error ? error->mCode : 0;
}

CFStringRef CFErrorCopyDescription(CFErrorRef err)
{
  auto* error = cf::As<__CFError>(err);
  return error ? cf::MakeString(error->mDescription) : nullptr;
}
