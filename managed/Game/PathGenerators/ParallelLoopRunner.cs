// Runs a loop body for every index of a range on one worker thread per processor, handing out
// chunks of 10 indices by atomic addition, and returns when every index is done. Loops run one
// at a time. A body that throws on a worker does not stop the loop from finishing: the first
// failure is thrown again on the calling thread once every worker is done. No worker thread
// outlives the call that started it.
using System;
using System.Threading;

public class ParallelLoopRunner
{
    static readonly object runLock = new object();
    public static int workerCount = 2;
    public static int chunkSize = 10;
    // Tests set the number of workers a loop starts (0: one per processor).
    public static int workerCountOverride;

    AutoResetEvent[] wakeEvents;
    ManualResetEvent[] doneEvents;
    Thread[] workers;
    Action<int> body;
    long nextIndex;
    int endIndex;
    int step = 1;
    Exception failure;

    public static void RunRange(int from, int to, Action<int> body)
    {
        RunRange(from, to, 1, body);
    }

    public static void RunRange(int from, int to, int step, Action<int> body)
    {
        RunOnce(from, to, step, body, true);
    }

    // The runner made here is reachable from nowhere else, so workers that Execute leaves open
    // (closeAfter false) could never be woken again: they are ended here instead of waiting
    // forever as foreground threads that would keep the process from exiting.
    public static void RunOnce(int from, int to, int step, Action<int> body, bool closeAfter)
    {
        lock (runLock)
        {
            ParallelLoopRunner runner = new ParallelLoopRunner();
            runner.StartWorkers();
            try
            {
                runner.Execute(from, to, step, body, closeAfter);
            }
            finally
            {
                if (!closeAfter && runner.workers != null)
                    runner.StopWorkers();
            }
        }
    }

    void StartWorkers()
    {
        workerCount = workerCountOverride > 0 ? workerCountOverride : Environment.ProcessorCount;
        if (workerCount <= 1)
            return;
        wakeEvents = new AutoResetEvent[workerCount];
        doneEvents = new ManualResetEvent[workerCount];
        workers = new Thread[workerCount];
        for (int i = 0; i < workerCount; i++)
        {
            wakeEvents[i] = new AutoResetEvent(false);
            doneEvents[i] = new ManualResetEvent(true);
            workers[i] = new Thread(WorkerLoop);
            workers[i].IsBackground = false;
            workers[i].Start(i);
        }
    }

    void Execute(int from, int to, int step, Action<int> body, bool closeAfter)
    {
        lock (runLock)
        {
            if (step < 1)
                step = 1;
            nextIndex = from;
            endIndex = to;
            this.body = body;
            this.step = step;
            if (workers == null)
            {
                for (long i = from; i < to; i += step)
                    body((int)i);
                return;
            }
            try
            {
                for (int i = 0; i < workers.Length; i++)
                {
                    doneEvents[i].Reset();
                    wakeEvents[i].Set();
                }
                for (int i = 0; i < workers.Length; i++)
                    doneEvents[i].WaitOne();
            }
            finally
            {
                if (closeAfter)
                    StopWorkers();
            }
            if (failure != null)
                throw failure;
        }
    }

    // The workers end once they have seen that there is no body; they are joined so that no
    // thread of a loop outlives it.
    void StopWorkers()
    {
        body = null;
        for (int i = 0; i < workers.Length; i++)
            wakeEvents[i].Set();
        for (int i = 0; i < workers.Length; i++)
            workers[i].Join();
        for (int i = 0; i < workers.Length; i++)
        {
            wakeEvents[i].Close();
            doneEvents[i].Close();
        }
    }

    void WorkerLoop(object argument)
    {
        int index = (int)argument;
        while (true)
        {
            wakeEvents[index].WaitOne();
            Action<int> work = body;
            if (work == null)
                return;
            try
            {
                int stride = chunkSize * step;
                while (true)
                {
                    // A 64-bit cursor: a range near the top of the int values must not wrap round.
                    long end = Interlocked.Add(ref nextIndex, stride);
                    long begin = end - stride;
                    bool last = end >= endIndex;
                    if (last)
                        end = endIndex;
                    for (long i = begin; i < end; i += step)
                        work((int)i);
                    if (last)
                        break;
                }
            }
            catch (Exception e)
            {
                Interlocked.CompareExchange(ref failure, e, null);
            }
            doneEvents[index].Set();
        }
    }
}
