// Constants kept in a function, and static members of a class of this file: not hooks.
#include <string>
const std::string& Name()
{
    static const std::string name = "record";
    return name;
}
class CLocal {
public:
    static CLocal Make(int size);
    static int Count() { return 0; }
};
int Size()
{
    static constexpr int kSize = 4;
    static thread_local int perThread = 0;
    return kSize + perThread;
}
