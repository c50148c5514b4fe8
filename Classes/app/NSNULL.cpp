// NSNULL — the shared empty-slot placeholder.
#include "app/NSNULL.h"

NSNULL* NSNULL::null() {
    // Held by a static RefPtr so the placeholder lives as long as the process and is freed at exit.
    static engine::RefPtr<NSNULL> instance(new NSNULL());
    return instance.get();
}
