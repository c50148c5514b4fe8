// JniTestControl — natives that only the JVM tests load (library fizzlark_jni_testing): many steps per
// call, the game's state as the desktop automation sees it, the solver bot, and raw access to the bridge.
#include <jni.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/HostBridge.h"
#include "data/GameData.h"
#include "data/UserRecord.h"
#include "engine/platform/AudioEngine.h"
#include "engine/runtime/Director.h"
#include "host/automation/GameAutomation.h"
#include "host/automation/SolverBot.h"
#include "jni/HostSurface.h"
#include "jni/jvm/JniHost.h"

namespace {
std::unique_ptr<SolverBot> gBot;

jbyteArray toBytes(JNIEnv* env, const std::string& s) {
    jbyteArray out = env->NewByteArray(static_cast<jsize>(s.size()));
    if (out) {
        env->SetByteArrayRegion(out, 0, static_cast<jsize>(s.size()),
                                reinterpret_cast<const jbyte*>(s.data()));
    }
    return out;
}

std::string fromBytes(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) {
        return "";
    }
    std::string s(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(s.size()), reinterpret_cast<jbyte*>(s.data()));
    return s;
}
} // namespace

extern "C" {

// static native void seed(long seed): the random generator from here on. The store seeds it from the
// clock when it is made, so it is made first.
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_TestControl_seed(JNIEnv*, jclass, jlong seed) {
    GameData::instance();
    srand48(static_cast<long>(seed));
}

// static native void setReportUrl(String url): "" turns usage reports off.
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_TestControl_setReportUrl(JNIEnv* env, jclass,
                                                                              jstring url) {
    UserRecord::setReportUrl(JniHost::toUtf8(env, url));
}

// static native int advance(int steps): fixed steps without drawing; the steps run.
JNIEXPORT jint JNICALL Java_com_quorvane_fizzlarkapp_TestControl_advance(JNIEnv*, jclass, jint steps) {
    return HostSurface::instance()->advance(steps);
}

// static native void draw(): draws the running scene, for nativeReadPixels.
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_TestControl_draw(JNIEnv*, jclass) {
    HostSurface::instance()->draw();
}

// static native boolean check(String condition): a condition of the desktop scripts' `until`.
JNIEXPORT jboolean JNICALL Java_com_quorvane_fizzlarkapp_TestControl_check(JNIEnv* env, jclass,
                                                                           jstring condition) {
    std::optional<bool> v = GameAutomation::condition(JniHost::toUtf8(env, condition));
    return v.value_or(false) ? JNI_TRUE : JNI_FALSE;
}

// static native String dump(): the desktop scripts' dump as JSON.
JNIEXPORT jstring JNICALL Java_com_quorvane_fizzlarkapp_TestControl_dump(JNIEnv* env, jclass) {
    nlohmann::json j = GameAutomation::dump();
    j["time"] = engine::Director::getInstance()->getTotalTime();
    return JniHost::toJava(env, j.dump());
}

// static native void autoplay(boolean on): the solver bot plays the running level in advance().
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_TestControl_autoplay(JNIEnv*, jclass, jboolean on) {
    if (on == JNI_TRUE) {
        gBot = std::make_unique<SolverBot>();
        gBot->setLevelName("jvm");
        gBot->setTimeLimit(engine::Director::getInstance()->getTotalTime() + 600);
        SolverBot* bot = gBot.get();
        HostSurface::instance()->setAfterStep(
            [bot] { bot->step(engine::Director::getInstance()->getTotalTime()); });
    } else {
        HostSurface::instance()->setAfterStep({});
        gBot.reset();
    }
}

// static native String autoplayResult(): the bot's verdict line, "" while it plays.
JNIEXPORT jstring JNICALL Java_com_quorvane_fizzlarkapp_TestControl_autoplayResult(JNIEnv* env, jclass) {
    return JniHost::toJava(env, gBot && gBot->isFinished() ? gBot->getSummary() : std::string());
}

// static native boolean isMusicPlaying(): the background track is playing and not paused.
JNIEXPORT jboolean JNICALL Java_com_quorvane_fizzlarkapp_TestControl_isMusicPlaying(JNIEnv*, jclass) {
    return engine::AudioEngine::getInstance()->isBackgroundMusicPlaying() ? JNI_TRUE : JNI_FALSE;
}

// static native byte[] hostGetString(String key): the game's read of a stored string, as the UTF-8 bytes
// the game sees.
JNIEXPORT jbyteArray JNICALL Java_com_quorvane_fizzlarkapp_TestControl_hostGetString(JNIEnv* env, jclass,
                                                                                     jstring key) {
    return toBytes(env, HostBridge::getString(JniHost::toUtf8(env, key), ""));
}

// static native void hostSetString(String key, byte[] utf8): the game's write of a string given as UTF-8.
JNIEXPORT void JNICALL Java_com_quorvane_fizzlarkapp_TestControl_hostSetString(JNIEnv* env, jclass,
                                                                               jstring key, jbyteArray utf8) {
    HostBridge::setString(JniHost::toUtf8(env, key), fromBytes(env, utf8));
}

// static native boolean takeReadFailure(): whether a store read failed since the last ask.
JNIEXPORT jboolean JNICALL Java_com_quorvane_fizzlarkapp_TestControl_takeReadFailure(JNIEnv*, jclass) {
    return HostBridge::takeReadFailure() ? JNI_TRUE : JNI_FALSE;
}

// static native boolean takeWriteFailure(): whether a store write failed since the last ask.
JNIEXPORT jboolean JNICALL Java_com_quorvane_fizzlarkapp_TestControl_takeWriteFailure(JNIEnv*, jclass) {
    return HostBridge::takeWriteFailure() != StoreWriteError::None ? JNI_TRUE : JNI_FALSE;
}

} // extern "C"
