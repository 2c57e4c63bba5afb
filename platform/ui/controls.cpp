// placeholder
#include "platform/ui/internal.h"
namespace kui::detail {
void RegisterBuiltinClasses() {}
}
