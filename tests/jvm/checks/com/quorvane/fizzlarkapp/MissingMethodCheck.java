// MissingMethodCheck — a host without makeHead (the build cuts it out of a copy of the host class that
// comes first on the class path): the call is logged once and gives no head, and the game starts.
package com.quorvane.fizzlarkapp;

import static com.quorvane.fizzlarkapp.JvmCheck.check;

import java.nio.file.Path;

public class MissingMethodCheck {
    public static void main(String[] args) throws Exception {
        Path data = JvmCheck.work("nohead");
        JvmHost host = JvmCheck.openHost(data);
        // Reports on (to a port where nothing listens), so that the first start's report asks for a head.
        TestControl.setReportUrl("http://127.0.0.1:9");
        JvmCheck.startSurface();
        check(JvmCheck.until("popup=108", 15), "the game starts and reaches the main menu");
        check(host.store.getInt("versionCode", 0) == JvmHost.VERSION_CODE, "the fresh start is stored");
        check(host.heads.isEmpty(), "no head was asked of a host that has none");
        JvmCheck.finish();
    }
}
