// NSNULL — the shared placeholder held by object-array slots that have no real object yet.
#pragma once

#include "engine/base/Ref.h"

class NSNULL : public engine::Ref {
public:
    // The one instance, created on first use and kept for the life of the process.
    static NSNULL* null();
    static bool isNull(const engine::Ref* object) { return object == null(); }

private:
    NSNULL() = default;
};
