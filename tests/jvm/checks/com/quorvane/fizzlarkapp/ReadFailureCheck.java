// ReadFailureCheck — a host whose getString throws: the exception is cleared, logged and taken as no value,
// reported as a failed read, and a start whose read throws never writes over the stored progress; a write
// that throws is reported as a failed write.
package com.quorvane.fizzlarkapp;

import static com.quorvane.fizzlarkapp.JvmCheck.check;

import java.nio.file.Path;

public class ReadFailureCheck {
    public static void main(String[] args) throws Exception {
        Path data = JvmCheck.copyOf("played", "readfail");
        JvmHost host = JvmCheck.openHost(data);
        String stored = host.store.getString("Quest1-1", "");
        check(stored.contains("status=2$$"), "the store holds 1-1 complete");

        host.failNextGetString(1);
        check(TestControl.hostGetString("Quest1-1").length == 0, "a read that throws gives no value");
        check(TestControl.takeReadFailure(), "and is reported as a failed read");
        check(!TestControl.takeReadFailure(), "once");
        check(TestControl.hostGetString("Quest1-1").length > 0, "the next read answers");

        host.failNextSetString(1);
        TestControl.hostSetString("writeCheck", "x".getBytes(java.nio.charset.StandardCharsets.UTF_8));
        check(TestControl.takeWriteFailure(), "a write that throws is reported as a failed write");
        check(!TestControl.takeWriteFailure(), "once");
        check(!TestControl.takeReadFailure(), "and not as a failed read");

        // The start's first record read throws.
        host.failNextGetString(1);
        JvmCheck.startSurface();
        check(JvmCheck.until("screen=menu", 10), "the start reaches the main menu");
        PropertiesStore onDisk = new PropertiesStore(host.store.getFile());
        check(onDisk.getString("Quest1-1", "").contains("status=2$$"), "1-1 is still complete in the file");
        check(onDisk.getString("Quest1-2", "").contains("status=1$$"), "1-2 is still open in the file");
        check(JvmCheck.dumpRecord("1-1").contains("\"status\":2"), "the game plays on with the progress read");
        check(TestControl.advance(60) == 60, "the game runs");
        JvmCheck.finish();
    }
}
