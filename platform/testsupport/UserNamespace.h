#pragma once

#include <QByteArray>

// A user and mount namespace of a process's own, entered without privileges
// and keeping its account, for mounts that only that process (and its
// children) sees. The account's maps are made before a fork; the child then
// only makes system calls.
class UserNamespace
{
public:
    struct Maps
    {
        QByteArray uid;
        QByteArray gid;
    };
    // The maps that keep the calling process's account.
    static Maps ofThisAccount();

    // In a child after the fork: enters the namespaces with those maps, its
    // mounts no longer shared with the rest of the system; 0, or the errno of
    // the step that failed.
    static int enter(const Maps& maps);
};
