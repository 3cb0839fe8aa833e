second part of the job
