// Runs a loop body for every index of a range on up to one worker thread per processor, handing
// out chunks of 10 indices by atomic addition, and returns when every index is done. Loops run
// one at a time. A body that throws on a worker does not stop the loop from finishing: the first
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

    // Every loop ends its workers, whatever closeAfter says: the runner made here is reachable
    // from nowhere else, so workers left open could never be given work again, and as foreground
    // threads they would keep the process from exiting.
    public static void RunOnce(int from, int to, int step, Action<int> body, bool closeAfter)
    {
        lock (runLock)
        {
            ParallelLoopRunner runner = new ParallelLoopRunner();
            runner.Execute(from, to, step, body);
        }
    }

    // The range is set before the first worker starts, so each worker takes chunks from its
    // start and ends after its last one. Starting a thread costs far more than a chunk of a light
    // body: once every chunk is handed out, the workers not yet started would find nothing to do,
    // and they are not started. The started ones are joined, so that no thread of a loop
    // outlives it.
    void Execute(int from, int to, int step, Action<int> body)
    {
        if (step < 1)
            step = 1;
        nextIndex = from;
        endIndex = to;
        this.body = body;
        this.step = step;
        workerCount = workerCountOverride > 0 ? workerCountOverride : Environment.ProcessorCount;
        if (workerCount <= 1)
        {
            for (long i = from; i < to; i += step)
                body((int)i);
            return;
        }
        workers = new Thread[workerCount];
        int started = 0;
        try
        {
            while (started < workerCount && Interlocked.Read(ref nextIndex) < endIndex)
            {
                Thread worker = new Thread(WorkerLoop);
                worker.IsBackground = false;
                worker.Start();
                workers[started++] = worker;
            }
        }
        finally
        {
            for (int i = 0; i < started; i++)
                workers[i].Join();
        }
        if (failure != null)
            throw failure;
    }

    void WorkerLoop()
    {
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
                    body((int)i);
                if (last)
                    break;
            }
        }
        catch (Exception e)
        {
            Interlocked.CompareExchange(ref failure, e, null);
        }
    }
}
