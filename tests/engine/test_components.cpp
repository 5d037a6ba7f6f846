/*
 * Describes two test components, Recorder and Linker, by pairing the text name of each listed
 * field with a member pointer, so name and member must be kept matching.
 */
#include "engine_fixture.h"

namespace kora::test {

KORA_COMPONENT(Recorder) {
    d.Field("label", &Recorder::label);
    d.Field("partner", &Recorder::partner);
}

KORA_COMPONENT(Linker) {
    d.Field("target", &Linker::target);
    d.Field("recorder", &Linker::recorder);
    d.Field("numbers", &Linker::numbers);
    d.Field("speed", &Linker::speed);
    d.Field("offset", &Linker::offset);
    d.Field("tint", &Linker::tint);
    d.Field("spawn", &Linker::spawn);
    d.Field("falloff", &Linker::falloff);
}

}  // namespace kora::test
