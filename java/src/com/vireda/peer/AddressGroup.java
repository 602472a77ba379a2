package com.vireda.peer;

import java.net.Inet6Address;
import java.net.InetAddress;

/**
 * What the peer counts one client by: an IPv4 address (also one mapped into IPv6) on its own,
 * an IPv6 address by its /64, the block one subscriber is handed.
 */
public final class AddressGroup {
    private AddressGroup() {
    }

    /** The group of that address as text: "192.0.2.7", or "2001:db8:0:1::/64"; "" for none. */
    public static String of(InetAddress address) {
        if (address == null) {
            return "";
        }
        byte[] b = address.getAddress();
        if (!(address instanceof Inet6Address)) {
            return address.getHostAddress();
        }
        if (isIpv4Mapped(b)) {
            return (b[12] & 0xFF) + "." + (b[13] & 0xFF) + "." + (b[14] & 0xFF) + "." + (b[15] & 0xFF);
        }
        StringBuilder prefix = new StringBuilder();
        for (int i = 0; i < 8; i += 2) {
            prefix.append(Integer.toHexString((b[i] & 0xFF) << 8 | (b[i + 1] & 0xFF))).append(':');
        }
        return prefix.append(":/64").toString();
    }

    /** True for ::ffff:a.b.c.d. */
    private static boolean isIpv4Mapped(byte[] b) {
        for (int i = 0; i < 10; i++) {
            if (b[i] != 0) {
                return false;
            }
        }
        return b[10] == (byte) 0xFF && b[11] == (byte) 0xFF;
    }
}
