package com.vireda.peer;

import java.io.IOException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Set;

/**
 * Folders and files of the peer's data that only their owner may use, wherever the file
 * system keeps POSIX permissions (elsewhere they are made as the system makes them).
 */
final class OwnerOnly {
    private static final Set<PosixFilePermission> FOLDER = PosixFilePermissions.fromString("rwx------");
    private static final Set<PosixFilePermission> FILE = PosixFilePermissions.fromString("rw-------");
    private static final Set<PosixFilePermission> OTHERS = PosixFilePermissions.fromString("---rwxrwx");

    private OwnerOnly() {
    }

    private static boolean posix(Path path) {
        return path.getFileSystem().supportedFileAttributeViews().contains("posix");
    }

    /** Makes the folder and those above it that are missing, owner-only; one that is there stays as it is. */
    static void folders(Path folder) throws IOException {
        if (Files.isDirectory(folder) || !posix(folder)) {
            Files.createDirectories(folder);
            return;
        }
        Files.createDirectories(folder, PosixFilePermissions.asFileAttribute(FOLDER));
    }

    /** Makes the file, empty and owner-only, unless it is there. */
    static void file(Path file) throws IOException {
        try {
            if (posix(file)) {
                Files.createFile(file, PosixFilePermissions.asFileAttribute(FILE));
            } else {
                Files.createFile(file);
            }
        } catch (FileAlreadyExistsException e) {
            // kept as it is
        }
    }

    /**
     * Takes from each of these files and folders that is there what its group and others may
     * do, as an earlier peer did not; what its owner may do stays. One that cannot be changed
     * (on a read-only disk, or not the peer's own) is left as it is.
     */
    static void restrict(Path... paths) {
        for (Path p : paths) {
            try {
                if (!posix(p) || !Files.exists(p)) {
                    continue;
                }
                Set<PosixFilePermission> mode = Files.getPosixFilePermissions(p);
                if (mode.removeAll(OTHERS)) {
                    Files.setPosixFilePermissions(p, mode);
                }
            } catch (IOException | UnsupportedOperationException | SecurityException e) {
                // left as it is
            }
        }
    }
}
