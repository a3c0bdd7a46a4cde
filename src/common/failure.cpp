#include "common/failure.h"

#include <exception>
#include <new>

namespace glitchmill {

Failure::Failure(std::string_view kind, std::string message)
    : std::runtime_error(message), kind_(kind), message_(std::move(message)) {}

std::string ErrorReport(const Failure& failure) {
  return "Exception caught. \n" + failure.Kind() + ": " + failure.Message();
}

Failure CurrentExceptionAsFailure() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(kGeneralFailureKind, "Out of memory");
  } catch (const std::exception& other) {
    return Failure(kGeneralFailureKind, other.what());
  } catch (...) {
    return Failure(kGeneralFailureKind, "Unknown failure");
  }
}

}  // namespace glitchmill
