// JniHost — the host bridge over JNI: static methods of the Java host classes, looked up at every call.
#pragma once

#include <jni.h>

#include <string>

#include "app/HostInterface.h"

class JniHost : public HostInterface {
public:
    static constexpr const char* kHostClass = "com/quorvane/fizzlarkapp/FizzlarkAndroid";
    static constexpr const char* kHelperClass = "com/quorvane/fizzlarkapp/FizzlarkAndroidHelper";

    explicit JniHost(JavaVM* vm) : _vm(vm) {}

    void setInt(const std::string& key, int value) override;
    int getInt(const std::string& key, int def) override;
    void setBool(const std::string& key, bool value) override;
    bool getBool(const std::string& key, bool def) override;
    void setString(const std::string& key, const std::string& value) override;
    std::string getString(const std::string& key, const std::string& def) override;
    int getVersionCode() override;
    std::string makeHead(int kind) override;
    void viewMoreGames() override;
    void launchGameCommunity() override;
    void launchGameRecommend() override;

    // A Java string as UTF-8; empty for null. The local reference stays the caller's.
    static std::string toUtf8(JNIEnv* env, jstring s);

private:
    // The calling thread's environment, or null when the VM can't give one.
    JNIEnv* env() const;

    JavaVM* _vm;
};
