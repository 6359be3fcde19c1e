#include "jni_link_opener.h"

#include "kw/log.h"
#include "kw/web_address.h"

namespace kw::android {

namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;
constexpr jint kLocalFrame = 16;  // the handful of local references one open makes

// "java.lang.RuntimeException: message", from the throwable's own toString().
std::string describe(JNIEnv* env, jthrowable thrown) {
  std::string text = "an exception";
  jclass type = env->GetObjectClass(thrown);
  jmethodID toString = type ? env->GetMethodID(type, "toString", "()Ljava/lang/String;") : nullptr;
  jobject result = toString ? env->CallObjectMethod(thrown, toString) : nullptr;
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
  } else if (result) {
    auto string = static_cast<jstring>(result);
    if (const char* chars = env->GetStringUTFChars(string, nullptr)) {
      text = chars;
      env->ReleaseStringUTFChars(string, chars);
    }
  }
  if (env->ExceptionCheck()) env->ExceptionClear();
  if (result) env->DeleteLocalRef(result);
  if (type) env->DeleteLocalRef(type);
  return text;
}

// Detaches, at the end of a call, a thread that the call attached.
struct AttachScope {
  JavaVM* vm = nullptr;
  ~AttachScope() {
    if (vm) vm->DetachCurrentThread();
  }
};

}  // namespace

JniLinkOpener::JniLinkOpener(JavaVM* vm, jobject activity, Log& log) : vm_(vm), log_(log) {
  JNIEnv* env = nullptr;
  if (vm_ && activity && vm_->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK && env)
    activity_ = env->NewGlobalRef(activity);
}

JniLinkOpener::~JniLinkOpener() {
  if (!activity_ || !vm_) return;
  JNIEnv* env = nullptr;
  // Only from a thread the VM knows; otherwise the reference goes with the VM.
  if (vm_->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK && env) env->DeleteGlobalRef(activity_);
}

bool JniLinkOpener::dropException(JNIEnv* env, const std::string& what) {
  jthrowable thrown = env->ExceptionOccurred();
  if (!thrown) return false;
  env->ExceptionClear();
  log_.write(what + ": " + describe(env, thrown));
  env->DeleteLocalRef(thrown);
  return true;
}

void JniLinkOpener::open(const std::string& url) {
  std::string why;
  if (!isOpenableWebAddress(url, why)) {
    log_.write("Link refused (" + why + "); nothing was opened");
    return;
  }
  if (!vm_ || !activity_) {
    log_.write("No host activity to open " + url + " with");
    return;
  }
  AttachScope attached;
  JNIEnv* env = nullptr;
  const jint state = vm_->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
  if (state == JNI_EDETACHED) {
#ifdef __ANDROID__
    const jint rc = vm_->AttachCurrentThread(&env, nullptr);
#else
    const jint rc = vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (rc != JNI_OK)
      env = nullptr;
    else
      attached.vm = vm_;
  } else if (state != JNI_OK) {
    env = nullptr;
  }
  if (!env) {
    log_.write("Cannot reach the Java VM to open " + url);
    return;
  }
  // Any JNI call with an exception pending is undefined; one left by earlier code is dropped.
  dropException(env, "A Java exception was pending before opening a link");
  if (env->PushLocalFrame(kLocalFrame) != 0) {
    dropException(env, "Cannot open " + url);
    return;
  }

  jclass uriClass = env->FindClass("android/net/Uri");
  jmethodID parse =
      uriClass ? env->GetStaticMethodID(uriClass, "parse", "(Ljava/lang/String;)Landroid/net/Uri;") : nullptr;
  jclass intentClass = parse ? env->FindClass("android/content/Intent") : nullptr;
  jmethodID makeIntent =
      intentClass ? env->GetMethodID(intentClass, "<init>", "(Ljava/lang/String;Landroid/net/Uri;)V") : nullptr;
  jclass activityClass = makeIntent ? env->GetObjectClass(activity_) : nullptr;
  jmethodID startActivity =
      activityClass ? env->GetMethodID(activityClass, "startActivity", "(Landroid/content/Intent;)V") : nullptr;
  if (!startActivity) {
    if (!dropException(env, "The view intent is not available; " + url + " was not opened"))
      log_.write("The view intent is not available; " + url + " was not opened");
    env->PopLocalFrame(nullptr);
    return;
  }

  jstring address = env->NewStringUTF(url.c_str());
  jobject uri = address ? env->CallStaticObjectMethod(uriClass, parse, address) : nullptr;
  jstring action = uri ? env->NewStringUTF("android.intent.action.VIEW") : nullptr;
  jobject intent = action ? env->NewObject(intentClass, makeIntent, action, uri) : nullptr;
  if (intent) env->CallVoidMethod(activity_, startActivity, intent);
  dropException(env, "Opening " + url + " failed");
  env->PopLocalFrame(nullptr);
}

}  // namespace kw::android
